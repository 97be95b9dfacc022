#include "ui/Vezodoziri3_U.h"

int main()
{
    return 0;
}
