// The bytes of a sequence of screens as our renderer writes them and as ncurses writes them,
// side by side. The screens come from a file written by terminal_session_bytes.py (the
// sample installation and the showcase's pages in tmux, a screen at every wait):
//
//     frame CHILD KEY COLUMN ROW VISIBLE
//     25 lines of 80 cells, each an attribute in two hex digits and the glyph in UTF-8
//
// CHILD 1 marks a screen after a child process (cls, unzip) drew on the terminal: ours then
// forgets what the terminal shows, ncurses is told to redraw (clearok). KEY 1 marks the
// screen after one typed character. Both draw for the terminal TERM, from its terminfo
// description: ours as the front end reads it, ncurses with colours as pairs, the PC's
// bright foregrounds as colours 8 to 15 where there are 16 or more (else as A_BOLD), blink
// as A_BLINK; its output goes to a file whose growth is counted.
//
//     ncurses_replay FRAMES TERM
#include "platform/pc/code_page_437.h"
#include "platform/pc/video.h"
#include "platform/terminal/terminal_renderer.h"
#include "platform/terminal/terminfo.h"

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <ncursesw/curses.h>
#include <unistd.h>

namespace {

struct frame {
    bool after_child;
    bool typed_key;
    platform::video_state video;
};

// One UTF-8 character from `text` at `at`, as a code point; `at` moves past it.
char32_t next_code_point(const std::string &text, size_t &at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        code = code << 6 | (static_cast<unsigned char>(text[at + static_cast<size_t>(i)]) & 0x3F);
    }
    at += static_cast<size_t>(length);
    return code;
}

std::vector<frame> read_frames(const char *path) {
    std::ifstream in(path);
    std::vector<frame> frames;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream header(line);
        std::string word;
        int child = 0, key = 0, visible = 0;
        frame f{};
        header >> word >> child >> key >> f.video.cursor_column >> f.video.cursor_row >> visible;
        f.after_child = child != 0;
        f.typed_key = key != 0;
        f.video.cursor_start = visible ? 6 : 32;
        f.video.cursor_end = 7;
        for (int row = 0; row < 25 && std::getline(in, line); ++row) {
            size_t at = 0;
            for (int column = 0; column < 80 && at + 2 < line.size() + 1; ++column) {
                const auto attribute =
                    static_cast<uint8_t>(std::stoi(line.substr(at, 2), nullptr, 16));
                at += 2;
                const char32_t code = next_code_point(line, at);
                const size_t cell = static_cast<size_t>(2 * (row * 80 + column));
                f.video.cells[cell] = platform::cp437_from_unicode(code).value_or('?');
                f.video.cells[cell + 1] = attribute;
            }
        }
        frames.push_back(f);
    }
    return frames;
}

struct counts {
    size_t session = 0;
    size_t typed_key = 0;
};

counts ours(const std::vector<frame> &frames, const char *term) {
    platform::terminal_renderer renderer(
        platform::read_terminal_description(term, "").capabilities);
    renderer.start_on_own_screen();
    counts bytes;
    for (const frame &f : frames) {
        if (f.after_child) {
            renderer.forget();
        }
        std::string out;
        renderer.update(f.video, out);
        bytes.session += out.size();
        if (f.typed_key) {
            bytes.typed_key = out.size();
        }
    }
    return bytes;
}

// BIOS colour order (blue 1, red 4) to curses order (red 1, blue 4).
short curses_colour(int bios) {
    return static_cast<short>((bios & 2) | (bios & 1) << 2 | (bios & 4) >> 2 | (bios & 8));
}

counts theirs(const std::vector<frame> &frames, const char *term) {
    std::FILE *out = std::tmpfile();
    std::FILE *in = std::fopen("/dev/null", "r");
    SCREEN *screen = newterm(term, out, in);
    set_term(screen);
    start_color();
    const bool sixteen = COLORS >= 16;
    std::array<bool, 256> paired{};
    const auto written = [out] {
        std::fflush(out);
        return static_cast<size_t>(::lseek(fileno(out), 0, SEEK_END));
    };
    counts bytes;
    for (const frame &f : frames) {
        const size_t before = written();
        if (f.after_child) {
            clearok(curscr, TRUE);
        }
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                const size_t cell = static_cast<size_t>(2 * (row * 80 + column));
                const uint8_t attribute = f.video.cells[cell + 1];
                const int pair = 1 + (attribute & 0x7F);
                if (!paired[static_cast<size_t>(pair)]) {
                    init_pair(static_cast<short>(pair),
                              curses_colour(sixteen ? attribute & 15 : attribute & 7),
                              curses_colour(attribute >> 4 & 7));
                    paired[static_cast<size_t>(pair)] = true;
                }
                std::string glyph(platform::glyph_utf8(f.video.cells[cell]));
                wchar_t wide[2] = {0, 0};
                size_t at = 0;
                wide[0] = static_cast<wchar_t>(next_code_point(glyph, at));
                cchar_t c;
                const attr_t bold = !sixteen && (attribute & 8) ? A_BOLD : A_NORMAL;
                setcchar(&c, wide, ((attribute & 0x80) ? A_BLINK : A_NORMAL) | bold,
                         static_cast<short>(pair), nullptr);
                mvadd_wch(row, column, &c);
            }
        }
        curs_set(f.video.cursor_start < 16 ? 1 : 0);
        move(f.video.cursor_row - 1, f.video.cursor_column - 1);
        refresh();
        const size_t frame_bytes = written() - before;
        bytes.session += frame_bytes;
        if (f.typed_key) {
            bytes.typed_key = frame_bytes;
        }
    }
    endwin();
    delscreen(screen);
    std::fclose(in);
    std::fclose(out);
    return bytes;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FRAMES TERM\n", argv[0]);
        return 2;
    }
    std::setlocale(LC_ALL, "C.UTF-8");
    const std::vector<frame> frames = read_frames(argv[1]);
    const counts ours_bytes = ours(frames, argv[2]);
    const counts ncurses_bytes = theirs(frames, argv[2]);
    std::printf("%s, %zu screens\n", argv[2], frames.size());
    std::printf("whole session:   ours %zu bytes, ncurses %zu bytes\n", ours_bytes.session,
                ncurses_bytes.session);
    std::printf("one typed key:   ours %zu bytes, ncurses %zu bytes\n", ours_bytes.typed_key,
                ncurses_bytes.typed_key);
    std::printf("whole session:   ours / ncurses = %.3f\n",
                static_cast<double>(ours_bytes.session) /
                    static_cast<double>(ncurses_bytes.session));
    return 0;
}
