// Standard controls: edit, list box, combo box, buttons, static, scroll bar; their messages and notices.
#pragma once

#include "platform/types.h"

// Control class names for CreateWindow (compared without regard to case).
#define WC_EDIT "edit"
#define WC_RICHEDIT "richedit"  // the rich edit control: the edit control's messages over a rich text box
#define WC_LISTBOX "listbox"
#define WC_COMBOBOX "combobox"
#define WC_BUTTON "button"
#define WC_STATIC "static"
#define WC_SCROLLBAR "scrollbar"

// ---- Edit ----
#define ES_LEFT 0x0000
// Left is 0 and cannot be found with &. Mask the style with ES_CENTER | ES_RIGHT and compare the
// result with ES_LEFT.
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_UPPERCASE 0x0008
#define ES_LOWERCASE 0x0010
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_NOHIDESEL 0x0100
#define ES_OEMCONVERT 0x0400
#define ES_READONLY 0x0800
#define ES_WANTRETURN 0x1000
#define ES_NUMBER 0x2000

// The message numbers of the control kinds do not overlap: edit 0x00B0 to 0x00D5, scroll bar
// 0x00E0 to 0x00EA, button 0x00F0 to 0x00F5, combo box 0x0140 to 0x0158, static 0x0172 and 0x0173,
// list box 0x0180 to 0x01A9. A new message must stay clear of these ranges.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
// The same number under a second name; a switch with a case for both would not compile.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_FMTLINES 0x00C8
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETTABSTOPS 0x00CB
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

// EN_UPDATE then EN_CHANGE follow every change: sent at once when the program made it (EM_REPLACESEL,
// WM_PASTE, WM_SETTEXT of a one-line edit), posted when the user typed it. WM_SETTEXT of a multi-line edit
// gives neither.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---- List box ----
#define LBS_NOTIFY 0x0001
#define LBS_SORT 0x0002
#define LBS_NOREDRAW 0x0004
#define LBS_MULTIPLESEL 0x0008
#define LBS_OWNERDRAWFIXED 0x0010
#define LBS_OWNERDRAWVARIABLE 0x0020
#define LBS_HASSTRINGS 0x0040
#define LBS_USETABSTOPS 0x0080
#define LBS_NOINTEGRALHEIGHT 0x0100
#define LBS_MULTICOLUMN 0x0200
#define LBS_WANTKEYBOARDINPUT 0x0400
#define LBS_EXTENDEDSEL 0x0800
#define LBS_DISABLENOSCROLL 0x1000
#define LBS_NOSEL 0x4000

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTABSTOPS 0x0192
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SELITEMRANGE 0x019B
#define LB_SETANCHORINDEX 0x019C
#define LB_GETANCHORINDEX 0x019D
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_ITEMFROMPOINT 0x01A9

// LB_OKAY equals the index of the first item, so a result that is an index must be tested against
// the negative errors, not against zero.
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// Negative, unlike the notices below. When a notice travels in the 16-bit high word of wParam it
// reads as 0xFFFE, so it has to be converted to a signed 16-bit value before comparing.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
// The focus notices are numbered differently from the combo box's: 4 is gaining focus here but
// losing it there (CBN_KILLFOCUS). A handler shared by both kinds must know which control sent the
// notice.
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- Combo box ----
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
// Equal to CBS_SIMPLE | CBS_DROPDOWN, so a test for one of those bits is also true for this kind.
// Mask the style with 3 and compare the whole value.
#define CBS_DROPDOWNLIST 0x0003
#define CBS_OWNERDRAWFIXED 0x0010
#define CBS_AUTOHSCROLL 0x0040
#define CBS_SORT 0x0100
#define CBS_HASSTRINGS 0x0200
#define CBS_NOINTEGRALHEIGHT 0x0400

// The combo box has its own numbers for operations it shares with the list box: selecting an item
// is CB_SETCURSEL 0x014E here and LB_SETCURSEL 0x0186 there. Code serving both must choose the
// message by control.
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// This notice is -1, while the message result CB_ERRSPACE and the list box's LBN_ERRSPACE are both
// -2.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- Buttons ----
#define BS_PUSHBUTTON 0x0000
// The kinds up to BS_OWNERDRAW are numbers, not flags: BS_AUTORADIOBUTTON (9) contains the bit of
// BS_DEFPUSHBUTTON (1). Apply BS_TYPEMASK before comparing.
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_3STATE 0x0005
#define BS_AUTO3STATE 0x0006
#define BS_GROUPBOX 0x0007
#define BS_AUTORADIOBUTTON 0x0009
#define BS_OWNERDRAW 0x000B
#define BS_TYPEMASK 0x000F
// Lies outside BS_TYPEMASK and combines with a kind: 0x0023 masked gives 3, BS_AUTOCHECKBOX with
// its text on the left.
#define BS_LEFTTEXT 0x0020

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5

// The check state is a number in the two low bits; pushed and focus are separate bits. A checked,
// pushed button with focus is 0x000D, and 0x000D & 3 gives BST_CHECKED.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---- Static ----
#define SS_LEFT 0x0000
#define SS_CENTER 0x0001
#define SS_RIGHT 0x0002
#define SS_ICON 0x0003
#define SS_BLACKRECT 0x0004
#define SS_GRAYRECT 0x0005
#define SS_WHITERECT 0x0006
#define SS_BLACKFRAME 0x0007
#define SS_GRAYFRAME 0x0008
#define SS_WHITEFRAME 0x0009
#define SS_SIMPLE 0x000B
#define SS_LEFTNOWORDWRAP 0x000C
#define SS_BITMAP 0x000E
#define SS_ETCHEDFRAME 0x0012
// Five bits wide because of SS_ETCHEDFRAME: with four, 0x0012 would read as 2, SS_RIGHT. SS_BITMAP
// | SS_NOTIFY is 0x010E and masks back to 0x000E.
#define SS_TYPEMASK 0x001F
#define SS_NOPREFIX 0x0080
#define SS_NOTIFY 0x0100
#define SS_SUNKEN 0x1000

#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define IMAGE_BITMAP 0

// Zero is also BN_CLICKED, and STN_DBLCLK shares 1 with LBN_SELCHANGE and CBN_SELCHANGE. A notice
// code has meaning only together with its control.
#define STN_CLICKED 0
#define STN_DBLCLK 1

// ---- Scroll bars: the control (SB_CTL) and a window's own bars (SB_HORZ, SB_VERT) ----
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// A number of its own, not a combination: SB_HORZ | SB_VERT gives 1, which is SB_VERT alone.
#define SB_BOTH 3

// Request codes in the low word of WM_HSCROLL / WM_VSCROLL; lParam is the scroll bar control, or 0 for a
// window's own bar.
#define SB_LINEUP 0
// The left and right names repeat the up and down codes, so the direction comes from the message,
// WM_HSCROLL or WM_VSCROLL. One switch cannot hold both names of a pair.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// Comes to 0x0017. SIF_DISABLENOSCROLL is left out, as it names a behaviour and no field, and must
// be added where wanted.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// fMask tells which of the fields below are meant, so a caller can change the position without
// giving range or page.
struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  // Unsigned, unlike the range: nMax - nPage with 5 and 10 wraps to a huge value instead of -5.
  // Convert it to int before subtracting.
  UINT nPage;
  int nPos;
  int nTrackPos;
};

int SetScrollPos(HWND window, int bar, int position, BOOL redraw);  // returns the previous position
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);  // returns the position
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);

// ---- Owner-drawn items ----
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5

#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

// The states are bits that can occur together: a selected item with focus is 0x0011. Test each
// with &, not with ==.
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// Holds no window or DC, so the control is known here only by CtlType and CtlID.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  std::uintptr_t itemData;
};

// The DC draws on the item's part of the control; rcItem is in the control's client coordinates.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  // The type is unsigned, so a test for itemID < 0 never finds the empty-list mark; compare with
  // static_cast<UINT>(-1) before using it as an index.
  UINT itemID;  // -1 (as UINT) for an empty list that shows only its focus
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  // Wide enough for a pointer as well as a number.
  std::uintptr_t itemData;
};
