#include "ui/Vezodoziri3_U.h"
