/* BIOS key codes by name: scan code * 256 + character code, as `kb_read_key` returns them
 * for the keys of the US layout (platform/pc/keyboard.h). A key that types a character has
 * that character in its low byte; the others have 0 there. Shift-Up and the like give the
 * codes of the keys without Shift, as the BIOS does. The names carry the keyboard header's
 * prefix KB_, which neither ncurses's headers nor Linux's input header use for names of their
 * own, so that a program can include those too. */
#ifndef PLATFORM_PC_KEY_NAMES_H
#define PLATFORM_PC_KEY_NAMES_H

/* Keys that type a control character, and Shift-Tab. */
enum {
    KB_BACKSPACE = 0x0E08,
    KB_TAB = 0x0F09,
    KB_SHIFT_TAB = 0x0F00,
    KB_ENTER = 0x1C0D,
    KB_ESC = 0x011B
};

/* The cursor keys, plain (with Shift alike), with Ctrl and with Alt. */
enum {
    KB_UP = 0x4800,
    KB_DOWN = 0x5000,
    KB_LEFT = 0x4B00,
    KB_RIGHT = 0x4D00,
    KB_HOME = 0x4700,
    KB_END = 0x4F00,
    KB_PGUP = 0x4900,
    KB_PGDN = 0x5100,
    KB_INS = 0x5200,
    KB_DEL = 0x5300,
    KB_CTRL_UP = 0x8D00,
    KB_CTRL_DOWN = 0x9100,
    KB_CTRL_LEFT = 0x7300,
    KB_CTRL_RIGHT = 0x7400,
    KB_CTRL_HOME = 0x7700,
    KB_CTRL_END = 0x7500,
    KB_CTRL_PGUP = 0x8400,
    KB_CTRL_PGDN = 0x7600,
    KB_CTRL_INS = 0x9200,
    KB_CTRL_DEL = 0x9300,
    KB_ALT_UP = 0x9800,
    KB_ALT_DOWN = 0xA000,
    KB_ALT_LEFT = 0x9B00,
    KB_ALT_RIGHT = 0x9D00,
    KB_ALT_HOME = 0x9700,
    KB_ALT_END = 0x9F00,
    KB_ALT_PGUP = 0x9900,
    KB_ALT_PGDN = 0xA100,
    KB_ALT_INS = 0xA200,
    KB_ALT_DEL = 0xA300
};

/* The function keys F1 to F10 in their four shift states. */
enum {
    KB_F1 = 0x3B00,
    KB_F2 = 0x3C00,
    KB_F3 = 0x3D00,
    KB_F4 = 0x3E00,
    KB_F5 = 0x3F00,
    KB_F6 = 0x4000,
    KB_F7 = 0x4100,
    KB_F8 = 0x4200,
    KB_F9 = 0x4300,
    KB_F10 = 0x4400,
    KB_SHIFT_F1 = 0x5400,
    KB_SHIFT_F2 = 0x5500,
    KB_SHIFT_F3 = 0x5600,
    KB_SHIFT_F4 = 0x5700,
    KB_SHIFT_F5 = 0x5800,
    KB_SHIFT_F6 = 0x5900,
    KB_SHIFT_F7 = 0x5A00,
    KB_SHIFT_F8 = 0x5B00,
    KB_SHIFT_F9 = 0x5C00,
    KB_SHIFT_F10 = 0x5D00,
    KB_CTRL_F1 = 0x5E00,
    KB_CTRL_F2 = 0x5F00,
    KB_CTRL_F3 = 0x6000,
    KB_CTRL_F4 = 0x6100,
    KB_CTRL_F5 = 0x6200,
    KB_CTRL_F6 = 0x6300,
    KB_CTRL_F7 = 0x6400,
    KB_CTRL_F8 = 0x6500,
    KB_CTRL_F9 = 0x6600,
    KB_CTRL_F10 = 0x6700,
    KB_ALT_F1 = 0x6800,
    KB_ALT_F2 = 0x6900,
    KB_ALT_F3 = 0x6A00,
    KB_ALT_F4 = 0x6B00,
    KB_ALT_F5 = 0x6C00,
    KB_ALT_F6 = 0x6D00,
    KB_ALT_F7 = 0x6E00,
    KB_ALT_F8 = 0x6F00,
    KB_ALT_F9 = 0x7000,
    KB_ALT_F10 = 0x7100
};

/* The letters with Alt: the letter's scan code, no character. */
enum {
    KB_ALT_A = 0x1E00,
    KB_ALT_B = 0x3000,
    KB_ALT_C = 0x2E00,
    KB_ALT_D = 0x2000,
    KB_ALT_E = 0x1200,
    KB_ALT_F = 0x2100,
    KB_ALT_G = 0x2200,
    KB_ALT_H = 0x2300,
    KB_ALT_I = 0x1700,
    KB_ALT_J = 0x2400,
    KB_ALT_K = 0x2500,
    KB_ALT_L = 0x2600,
    KB_ALT_M = 0x3200,
    KB_ALT_N = 0x3100,
    KB_ALT_O = 0x1800,
    KB_ALT_P = 0x1900,
    KB_ALT_Q = 0x1000,
    KB_ALT_R = 0x1300,
    KB_ALT_S = 0x1F00,
    KB_ALT_T = 0x1400,
    KB_ALT_U = 0x1600,
    KB_ALT_V = 0x2F00,
    KB_ALT_W = 0x1100,
    KB_ALT_X = 0x2D00,
    KB_ALT_Y = 0x1500,
    KB_ALT_Z = 0x2C00
};

#endif
