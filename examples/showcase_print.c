/* The print page: a small invoice drawn on the print page with boxes, lines and text,
 * shown on the screen line for line as it will print, and printed with Enter on the
 * printer whose number the program gave `init_window`, with the result in words. */
#include "showcase.h"

#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/printer.h"
#include "utilities/print_page.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <stdio.h>
#include <string.h>

enum {
    PREVIEW_FIRST_ROW = 2, /* page line 1 shows on screen row 2 */
    PREVIEW_LINES = 23,
    PAPER_ATTRIBUTE = 0x70, /* black on light grey */
    MONEY_SIZE = 48,        /* room for any long */
    LINE_SIZE = 80,
    EXPLANATION_LINES = 4,
    /* Code page 437 box characters of the invoice's table. */
    DOUBLE_T_RIGHT = 199, /* ╟ */
    DOUBLE_T_LEFT = 182,  /* ╢ */
    T_DOWN = 194,         /* ┬ */
    T_UP = 193,           /* ┴ */
    T_RIGHT = 195,        /* ├ */
    T_LEFT = 180,         /* ┤ */
    CROSS = 197,          /* ┼ */
    HORIZONTAL = 196,     /* ─ */
    VERTICAL = 179        /* │ */
};

struct invoice_item {
    int quantity;
    const char *name;
    long unit_cents;
};

static const struct invoice_item items[] = {
    {2, "QUARVEL 1.4 text windows and forms", 14900},
    {1, "DORVANT 9.1 file tools", 8950},
    {3, "PELIM 2.2 printer library", 2495},
    {1, "Printed manual", 1200},
};
enum { ITEM_COUNT = sizeof items / sizeof items[0] };

/* The invoice's table: its box and the columns between its vertical lines. */
enum {
    TABLE_LEFT = 4,
    TABLE_RIGHT = 76,
    TABLE_TOP = 7,
    HEADER_LINE = 8,
    FIRST_ITEM_LINE = 10,
    TOTAL_LINE = FIRST_ITEM_LINE + ITEM_COUNT + 1,
    TABLE_BOTTOM = TOTAL_LINE + 1,
    ITEM_COLUMN = 10,   /* the line left of the item column */
    PRICE_COLUMN = 49,  /* ... of the unit price */
    AMOUNT_COLUMN = 60, /* ... of the amount */
    INVOICE_BOTTOM = TABLE_BOTTOM + 4
};

static const int16_t table_columns[] = {ITEM_COLUMN, PRICE_COLUMN, AMOUNT_COLUMN};

static void format_money(char *text, long cents) {
    snprintf(text, MONEY_SIZE, "%ld.%02ld", cents / 100, cents % 100);
}

/* A line across the table with its crossings, `left` and `right` at its ends. */
static void draw_table_line(int16_t line, int16_t left, int16_t crossing, int16_t right) {
    int i;
    page_hline(left, HORIZONTAL, right, TABLE_LEFT, TABLE_RIGHT, line);
    for (i = 0; i < 3; ++i) {
        page_put_char(table_columns[i], line, crossing);
    }
}

static void draw_invoice(void) {
    long total = 0;
    int i;
    char money[MONEY_SIZE];
    clear_page();
    page_box(1, 1, 80, INVOICE_BOTTOM, 2, 0);
    page_print_at(4, 2, "QUARVEL SOFTWARE");
    page_print_at(56, 2, "INVOICE No. 1994-042");
    page_print_at(4, 3, "12 Window Street, Textville");
    page_print_at(56, 3, "Date: 15 March 1994");
    page_hline(DOUBLE_T_RIGHT, HORIZONTAL, DOUBLE_T_LEFT, 1, 80, 4);
    page_print_at(4, 5, "To: Turbo Tools Ltd., 7 Compiler Road, Linkton");

    page_box(TABLE_LEFT, TABLE_TOP, TABLE_RIGHT, TABLE_BOTTOM, 1, 0);
    for (i = 0; i < 3; ++i) {
        page_vline(T_DOWN, VERTICAL, T_UP, table_columns[i], TABLE_TOP, TABLE_BOTTOM);
    }
    page_print_at(6, HEADER_LINE, "Qty");
    page_print_at(12, HEADER_LINE, "Item");
    page_print_at(54, HEADER_LINE, "Price");
    page_print_at(69, HEADER_LINE, "Amount");
    draw_table_line(HEADER_LINE + 1, T_RIGHT, CROSS, T_LEFT);
    for (i = 0; i < ITEM_COUNT; ++i) {
        const int16_t line = (int16_t)(FIRST_ITEM_LINE + i);
        const long amount = items[i].quantity * items[i].unit_cents;
        page_print_at(6, line, "%3d", items[i].quantity);
        page_print_at(12, line, "%s", items[i].name);
        format_money(money, items[i].unit_cents);
        page_print_at(51, line, "%8s", money);
        format_money(money, amount);
        page_print_at(62, line, "%13s", money);
        total += amount;
    }
    draw_table_line(TOTAL_LINE - 1, T_RIGHT, CROSS, T_LEFT);
    page_print_at(12, TOTAL_LINE, "Total");
    format_money(money, total);
    page_print_at(62, TOTAL_LINE, "%13s", money);
    page_print_at(4, TABLE_BOTTOM + 2, "Payable within 30 days. Thank you for your order.");
}

/* The page's first lines in the preview's rows, character for character on paper
 * colours; the rest of the page is blank. */
static void show_preview(void) {
    static char page[PAGE_SIZE];
    int line, column;
    get_page(page);
    for (line = 0; line < PREVIEW_LINES; ++line) {
        uint8_t cells[2 * PAGE_COLUMNS];
        const int row = PREVIEW_FIRST_ROW + line;
        for (column = 0; column < PAGE_COLUMNS; ++column) {
            cells[2 * column] = (uint8_t)page[PAGE_COLUMNS * line + column];
            cells[2 * column + 1] = PAPER_ATTRIBUTE;
        }
        con_copy_in(1, row, PAGE_COLUMNS, row, cells);
    }
}

static const struct {
    int bit;
    const char *name;
} status_bits[] = {
    {PRINTER_TIME_OUT, "time-out"},       {PRINTER_IO_ERROR, "I/O error"},
    {PRINTER_SELECTED, "selected"},       {PRINTER_OUT_OF_PAPER, "out of paper"},
    {PRINTER_ACKNOWLEDGE, "acknowledge"}, {PRINTER_NOT_BUSY, "not busy"},
};
enum { STATUS_BIT_COUNT = sizeof status_bits / sizeof status_bits[0] };

/* The bits of a status byte in words: "time-out, I/O error." */
static void name_status_bits(char *text, size_t size, int status) {
    int i;
    text[0] = '\0';
    for (i = 0; i < STATUS_BIT_COUNT; ++i) {
        if (status & status_bits[i].bit) {
            const size_t used = strlen(text);
            snprintf(text + used, size - used, "%s%s", used ? ", " : "", status_bits[i].name);
        }
    }
    strncat(text, ".", size - strlen(text) - 1);
}

/* What `print_page`'s result means, in up to EXPLANATION_LINES lines; returns how many. */
static int16_t explain_print_result(char lines[EXPLANATION_LINES][LINE_SIZE], int16_t result) {
    const int printer = printer_port + 1;
    if (result == 0) {
        snprintf(lines[0], LINE_SIZE, "Printed: the page went to printer %d (result 0).", printer);
        return 1;
    }
    if (result == 3) {
        snprintf(lines[0], LINE_SIZE, "Printer %d stayed busy and took nothing in time:", printer);
        snprintf(lines[1], LINE_SIZE, "the printer time-out (result 3).");
        return 2;
    }
    snprintf(lines[0], LINE_SIZE, "Printer %d answered with status byte %02Xh:", printer,
             (unsigned)result);
    name_status_bits(lines[1], LINE_SIZE, result);
    if ((result & (PRINTER_TIME_OUT | PRINTER_IO_ERROR)) == (PRINTER_TIME_OUT | PRINTER_IO_ERROR)) {
        snprintf(lines[2], LINE_SIZE, "No printer is attached as printer %d. Name one with",
                 printer);
        snprintf(lines[3], LINE_SIZE, "TEXTWIN_PRINTERS, for example \"%d=file:/tmp/page.txt\".",
                 printer);
        return 4;
    }
    if (result & PRINTER_OUT_OF_PAPER) {
        snprintf(lines[2], LINE_SIZE, "It is out of paper, or its queue is stopped.");
    } else {
        snprintf(lines[2], LINE_SIZE,
                 "The printer failed: it is gone, refuses jobs, or its disk is full.");
    }
    snprintf(lines[3], LINE_SIZE, "Nothing after the failing character was sent.");
    return 4;
}

static void print_invoice(void) {
    char lines[EXPLANATION_LINES][LINE_SIZE];
    const char *shown[EXPLANATION_LINES] = {lines[0], lines[1], lines[2], lines[3]};
    const int16_t count = explain_print_result(lines, print_page());
    show_message(PAGE_WINDOW_SLOT, "Print", shown, count);
}

void show_print_page(void) {
    open_window(PAGE_SLOT, 1, 1, 80, 25, 0, 0, 15, 1, 1, 0, 0, 0, ' ');
    print_at(2, 1, "Print preview: the invoice as it will print (page lines 1 to %d of %d)",
             PREVIEW_LINES, PAGE_LINES);
    print_at(2, 25, "Enter: print it on printer %d   Esc: back", printer_port + 1);
    draw_invoice();
    show_preview();
    for (;;) {
        const uint16_t key = kb_read_key();
        if (is_character(key, KB_ESC)) {
            break;
        }
        if (is_character(key, KB_ENTER)) {
            print_invoice();
        }
    }
    close_window(PAGE_SLOT);
}
