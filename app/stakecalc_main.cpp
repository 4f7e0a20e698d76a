// The program's one application object. The framework's entry point finds it
// and calls its InitInstance.
#include "stake_calc_app.h"

CStakeCalcApp theApp;
