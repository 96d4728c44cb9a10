/* STF_IDS: the control ids of the setup program's dialogs, shared by the
 * dialog resources (*.rc) and the dialog procedures. Only #define lines, so
 * the resource compiler reads it too. OK and Cancel are IDOK (1) and
 * IDCANCEL (2). */
#ifndef SETUP_STF_IDS_H
#define SETUP_STF_IDS_H

/* Network option (NetworkMenu, NOVXNetworkMenu) */
#define IDC_NET_SERVER 101
#define IDC_NET_WORKSTATION 102
#define IDC_NET_FONT_850 104
#define IDC_NET_FONT_US 105

/* Install option (MainMenu, NOVXMainMenu) */
#define IDC_FULL_INSTALL 106
#define IDC_CUSTOM_INSTALL 107
#define IDC_NETWORK_INSTALL 108
#define IDC_DEINSTALL 109

/* Custom options (CustoMenu) */
#define IDC_DOS_CAPTURE 110
#define IDC_PCL 111
#define IDC_CUSTOM_FONT_850 113
#define IDC_WORDPERFECT 114
#define IDC_SAMPLES 116
#define IDC_CUSTOM_FONT_US 117
#define IDC_CUSTOM_HEADING 118

/* Path edit field (ASKPATH, ASKPATHCD) */
#define IDC_PATH 156

#endif
