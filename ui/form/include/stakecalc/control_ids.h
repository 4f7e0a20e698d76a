// Resource and control ids of the calculator. Plain macros, so that the
// resource script and C++ read the same numbers from this one header.
#ifndef STAKECALC_CONTROL_IDS_H
#define STAKECALC_CONTROL_IDS_H

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_STAKECALC_DIALOG 102
#define IDR_MAINFRAME 128
#define IDR_LOGO 129
#define IDM_ABOUTBOX 0x0010

#define IDC_OUTLAY1 1000
#define IDC_CALCULATE 1001
#define IDC_RESET 1002
#define IDC_OUTLAY2 1003
#define IDC_OUTLAY3 1004
#define IDC_OUTLAY4 1005
#define IDC_OUTLAY5 1006
#define IDC_RETURN1 1007
#define IDC_RETURN2 1008
#define IDC_RETURN3 1009
#define IDC_RETURN4 1010
#define IDC_RETURN5 1011
#define IDC_PROFIT1 1012
#define IDC_PROFIT2 1013
#define IDC_PROFIT3 1014
#define IDC_PROFIT4 1015
#define IDC_PROFIT5 1016
#define IDC_TAB1 1017
#define IDC_DIV1 1018
#define IDC_DIV2 1019
#define IDC_DIV3 1020
#define IDC_DIV4 1021
#define IDC_DIV5 1022
#define IDC_TAB2 1023
#define IDC_TAB3 1024
#define IDC_TAB4 1025
#define IDC_TAB5 1026
#define IDC_MODE_BET 1027
#define IDC_MODE_RETURN 1028
#define IDC_MODE_PROFIT 1029
#define IDC_AMOUNT 1030
#define IDC_TOTAL_OUTLAY 1031
#define IDC_TOTAL_LABEL 1033
#define IDC_HEADER 1034
#define IDC_PANEL_TAB 1036
#define IDC_PANEL_DIV 1037
#define IDC_PANEL_OUTLAY 1038
#define IDC_PANEL_RETURN 1039
#define IDC_PANEL_PROFIT 1041

#endif
