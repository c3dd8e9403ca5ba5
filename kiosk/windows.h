#pragma once

// The program's windows, one object each, created once at start-up in a fixed order and
// kept until the end.
class TForm1;
class TForm3;
class TForm4;
class TForm6;
class TForm5;
class TFormBrowser;
class TFormCalendar;
class TFormCalendarSetting;
class TMyRaspisanie;
class TPasswordDlg;

extern TForm1 *Form1;
extern TForm3 *Form3;
extern TForm4 *Form4;
extern TForm6 *Form6;
extern TForm5 *Form5;
extern TFormBrowser *FormBrowser;
extern TFormCalendar *FormCalendar;
extern TFormCalendarSetting *FormCalendarSetting;
extern TMyRaspisanie *MyRaspisanie;
extern TPasswordDlg *PasswordDlg;

// Creates the ten windows in their order; the main screen first, before any other exists.
void createWindows();
// Destroys them in reverse order (the program's end, and between tests).
void destroyWindows();
