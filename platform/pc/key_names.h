/* BIOS key codes by name: scan code * 256 + character code, as `kb_read_key` returns them
 * for the keys of the US layout (platform/pc/keyboard.h). A key that types a character has
 * that character in its low byte; the others have 0 there. Shift-Up and the like give the
 * codes of the keys without Shift, as the BIOS does. */
#ifndef PLATFORM_PC_KEY_NAMES_H
#define PLATFORM_PC_KEY_NAMES_H

/* Keys that type a control character, and Shift-Tab. */
enum {
    KEY_BACKSPACE = 0x0E08,
    KEY_TAB = 0x0F09,
    KEY_SHIFT_TAB = 0x0F00,
    KEY_ENTER = 0x1C0D,
    KEY_ESC = 0x011B
};

/* The cursor keys, plain (with Shift alike), with Ctrl and with Alt. */
enum {
    KEY_UP = 0x4800,
    KEY_DOWN = 0x5000,
    KEY_LEFT = 0x4B00,
    KEY_RIGHT = 0x4D00,
    KEY_HOME = 0x4700,
    KEY_END = 0x4F00,
    KEY_PGUP = 0x4900,
    KEY_PGDN = 0x5100,
    KEY_INS = 0x5200,
    KEY_DEL = 0x5300,
    KEY_CTRL_UP = 0x8D00,
    KEY_CTRL_DOWN = 0x9100,
    KEY_CTRL_LEFT = 0x7300,
    KEY_CTRL_RIGHT = 0x7400,
    KEY_CTRL_HOME = 0x7700,
    KEY_CTRL_END = 0x7500,
    KEY_CTRL_PGUP = 0x8400,
    KEY_CTRL_PGDN = 0x7600,
    KEY_CTRL_INS = 0x9200,
    KEY_CTRL_DEL = 0x9300,
    KEY_ALT_UP = 0x9800,
    KEY_ALT_DOWN = 0xA000,
    KEY_ALT_LEFT = 0x9B00,
    KEY_ALT_RIGHT = 0x9D00,
    KEY_ALT_HOME = 0x9700,
    KEY_ALT_END = 0x9F00,
    KEY_ALT_PGUP = 0x9900,
    KEY_ALT_PGDN = 0xA100,
    KEY_ALT_INS = 0xA200,
    KEY_ALT_DEL = 0xA300
};

/* The function keys F1 to F10 in their four shift states. */
enum {
    KEY_F1 = 0x3B00,
    KEY_F2 = 0x3C00,
    KEY_F3 = 0x3D00,
    KEY_F4 = 0x3E00,
    KEY_F5 = 0x3F00,
    KEY_F6 = 0x4000,
    KEY_F7 = 0x4100,
    KEY_F8 = 0x4200,
    KEY_F9 = 0x4300,
    KEY_F10 = 0x4400,
    KEY_SHIFT_F1 = 0x5400,
    KEY_SHIFT_F2 = 0x5500,
    KEY_SHIFT_F3 = 0x5600,
    KEY_SHIFT_F4 = 0x5700,
    KEY_SHIFT_F5 = 0x5800,
    KEY_SHIFT_F6 = 0x5900,
    KEY_SHIFT_F7 = 0x5A00,
    KEY_SHIFT_F8 = 0x5B00,
    KEY_SHIFT_F9 = 0x5C00,
    KEY_SHIFT_F10 = 0x5D00,
    KEY_CTRL_F1 = 0x5E00,
    KEY_CTRL_F2 = 0x5F00,
    KEY_CTRL_F3 = 0x6000,
    KEY_CTRL_F4 = 0x6100,
    KEY_CTRL_F5 = 0x6200,
    KEY_CTRL_F6 = 0x6300,
    KEY_CTRL_F7 = 0x6400,
    KEY_CTRL_F8 = 0x6500,
    KEY_CTRL_F9 = 0x6600,
    KEY_CTRL_F10 = 0x6700,
    KEY_ALT_F1 = 0x6800,
    KEY_ALT_F2 = 0x6900,
    KEY_ALT_F3 = 0x6A00,
    KEY_ALT_F4 = 0x6B00,
    KEY_ALT_F5 = 0x6C00,
    KEY_ALT_F6 = 0x6D00,
    KEY_ALT_F7 = 0x6E00,
    KEY_ALT_F8 = 0x6F00,
    KEY_ALT_F9 = 0x7000,
    KEY_ALT_F10 = 0x7100
};

/* The letters with Alt: the letter's scan code, no character. */
enum {
    KEY_ALT_A = 0x1E00,
    KEY_ALT_B = 0x3000,
    KEY_ALT_C = 0x2E00,
    KEY_ALT_D = 0x2000,
    KEY_ALT_E = 0x1200,
    KEY_ALT_F = 0x2100,
    KEY_ALT_G = 0x2200,
    KEY_ALT_H = 0x2300,
    KEY_ALT_I = 0x1700,
    KEY_ALT_J = 0x2400,
    KEY_ALT_K = 0x2500,
    KEY_ALT_L = 0x2600,
    KEY_ALT_M = 0x3200,
    KEY_ALT_N = 0x3100,
    KEY_ALT_O = 0x1800,
    KEY_ALT_P = 0x1900,
    KEY_ALT_Q = 0x1000,
    KEY_ALT_R = 0x1300,
    KEY_ALT_S = 0x1F00,
    KEY_ALT_T = 0x1400,
    KEY_ALT_U = 0x1600,
    KEY_ALT_V = 0x2F00,
    KEY_ALT_W = 0x1100,
    KEY_ALT_X = 0x2D00,
    KEY_ALT_Y = 0x1500,
    KEY_ALT_Z = 0x2C00
};

#endif
