/* QUARVEL 1.4 - text windows and forms */
#ifndef QUARVEL_H
#define QUARVEL_H

#define QV_SINGLE 1
#define QV_DOUBLE 2
#define QV_SHADOW 1

int qv_open(int left, int top, int right, int bottom, int frame, int shadow);
int qv_print(int x, int y, const char *text);
int qv_ask(int x, int y, const char *answer);
int qv_close(void);

#endif
