// Ids of the framework tests' resources. Plain macros, shared by the
// resource script and the tests.
#ifndef FRAMEWORK_TEST_DIALOG_IDS_H
#define FRAMEWORK_TEST_DIALOG_IDS_H

#define IDD_TEST_DIALOG 200
#define IDD_MISSING_DIALOG 299

#define IDC_TEST_EDIT 2001
#define IDC_TEST_READONLY 2002
#define IDC_TEST_LABEL 2003
#define IDC_TEST_PLAIN 2004
#define IDC_TEST_STEP 2005

#define IDS_TEST_PRESENT 300
#define IDS_TEST_MISSING 301
#define IDS_TEST_LONG 302

#endif
