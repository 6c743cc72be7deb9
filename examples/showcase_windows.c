/* The windows page: windows in the five frame styles with shadows of both kinds on every
 * side, the sixteen colours on the eight backgrounds and blinking, the glyphs of code page
 * 437, and a window that the arrows move (`move_window`) and H hides and shows again. */
#include "showcase.h"

#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

enum {
    /* The window that moves: its place at first and its size. */
    MOVING_LEFT = 29,
    MOVING_TOP = 11,
    MOVING_WIDTH = 24,
    MOVING_HEIGHT = 6,
    /* Its shadow lies two columns right of it and one row below. */
    SHADOW_COLUMNS = 2,
    SHADOW_ROWS = 1
};

struct framed_example {
    int16_t style;
    int16_t shadow_kind; /* 1 two columns wide, 2 one column */
    int16_t shadow_side;
    const char *shadow_side_name;
};

/* Side by side, with no two shadows in the two columns between neighbours. */
static const struct framed_example framed_examples[] = {
    {1, 1, 1, "lower left"},  {2, 2, 2, "upper left"},  {3, 1, 3, "lower right"},
    {4, 2, 3, "lower right"}, {5, 1, 4, "upper right"},
};

static void draw_page_window(void) {
    open_window(PAGE_SLOT, 1, 1, 80, 25, 2, 0, 15, 1, 1, 0, 0, 0, 176);
    print_at(35, 1, " Windows ");
    print_at(13, 24, " Arrows: move the window   H: hide or show it   Esc: back ");
}

static void draw_frame_styles(void) {
    int16_t i;
    for (i = 0; i < 5; ++i) {
        const struct framed_example *e = &framed_examples[i];
        const int16_t left = (int16_t)(4 + 15 * i);
        draw_window(left, 4, (int16_t)(left + 12), 8, e->style, e->shadow_kind, 0, 7,
                    e->shadow_side, 8, 0, '*', ' ');
        print_at(2, 2, "style %d", e->style);
        print_at(2, 3, "%s", e->shadow_side_name);
        print_at(2, 4, "%s", e->shadow_kind == 1 ? "2 columns" : "1 column");
    }
}

static void draw_colours(void) {
    int foreground, background;
    draw_window(3, 10, 38, 22, 1, 2, 15, 0, 3, 8, 0, 0, ' ');
    print_at(3, 1, " Colours ");
    for (background = 0; background < 8; ++background) {
        for (foreground = 0; foreground < 16; ++foreground) {
            con_set_attribute(foreground + 16 * background);
            print_at((int16_t)(2 + 2 * foreground), (int16_t)(3 + background), "%X", foreground);
        }
    }
    con_set_attribute(0x8e);
    print_at(3, 12, "blinking");
}

static void draw_glyphs(void) {
    int c;
    draw_window(42, 10, 77, 22, 2, 2, 14, 4, 3, 8, 0, 0, ' ');
    print_at(3, 1, " Code page 437 ");
    for (c = 1; c < 256; ++c) {
        /* The cells are filled directly so that control codes show as their glyphs. */
        const uint8_t cell[2] = {(uint8_t)c, 0x4f};
        const int column = 44 + c % 32;
        const int row = 12 + c / 32;
        con_copy_in(column, row, column, row, cell);
    }
}

/* Shows the moving window where it last stood, and what it says. */
static void show_moving_window(void) {
    show_window(PAGE_WINDOW_SLOT);
    print_at(3, 1, " Moving window ");
    print_at(3, 3, "The arrows move me.");
    print_at(3, 4, "H hides me.");
}

/* The moving window's place after the arrow `key`, kept on the screen with its shadow. */
static void step_moving_window(uint16_t key) {
    const window_params *w = &active_pair.current;
    int16_t left = w->left, top = w->top;
    if (is_scan(key, KB_LEFT) && left > 1) {
        --left;
    } else if (is_scan(key, KB_RIGHT) && left + MOVING_WIDTH - 1 + SHADOW_COLUMNS < 80) {
        ++left;
    } else if (is_scan(key, KB_UP) && top > 1) {
        --top;
    } else if (is_scan(key, KB_DOWN) && top + MOVING_HEIGHT - 1 + SHADOW_ROWS < 25) {
        ++top;
    }
    if (left != w->left || top != w->top) {
        move_window(left, top);
    }
}

void show_windows_page(void) {
    int shown = 1;
    draw_page_window();
    draw_frame_styles();
    draw_colours();
    draw_glyphs();
    define_window(PAGE_WINDOW_SLOT, MOVING_LEFT, MOVING_TOP, MOVING_LEFT + MOVING_WIDTH - 1,
                  MOVING_TOP + MOVING_HEIGHT - 1, 2, 1, 0, 3, 3, 8, 0, 0, ' ');
    show_moving_window();
    for (;;) {
        const uint16_t key = kb_read_key();
        if (is_character(key, KB_ESC)) {
            break;
        }
        if (is_character(key, 'h') || is_character(key, 'H')) {
            if (shown) {
                hide_window(PAGE_WINDOW_SLOT);
            } else {
                show_moving_window();
            }
            shown = !shown;
        } else if (shown) {
            step_moving_window(key);
        }
    }
    if (shown) {
        hide_window(PAGE_WINDOW_SLOT);
    }
    close_window(PAGE_SLOT);
}
