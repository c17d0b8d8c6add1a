// Message boxes: every message the user sees goes through AfxMessageBox, a Qt message
// box captioned "Ulvaro" with an OK button (or Yes and No for a question). Tests install a hook that records the text
// and answers instead of a person.
#pragma once

#include <functional>

#include "platform/CString.h"

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
// With MB_YESNO: "いいえ" is the default button, for a question whose "はい" cannot be undone.
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows text modally over the active window and returns the button pressed: IDOK, or
// IDYES / IDNO for MB_YESNO.
int AfxMessageBox(const CString& text, unsigned type = MB_OK);

// Test hook: when set, receives every message instead of the screen and returns the
// answer. Returns the previous hook so a test can put it back.
using MessageBoxHook = std::function<int(const CString& text, unsigned type)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
