/* Opens a shadowed window and asks one question. */
#include <quarvel.h>

int main(void)
{
    int answer;
    qv_open(10, 5, 70, 12, QV_DOUBLE, QV_SHADOW);
    qv_print(3, 3, "Is this the window you expected?");
    answer = qv_ask(38, 3, "Y");
    qv_close();
    return answer ? 0 : 1;
}
