/*
 * Creates and destroys the kiosk's global window objects. Form1 is built first because the other
 * nine constructors take it as their argument. Teardown runs backwards, so Form1 goes last, and
 * leaves each pointer null, which lets a test call createWindows() again afterwards.
 */
#include "windows.h"

#include "BrowserChrom.h"
#include "MyCalendar.h"
#include "PASSWORD.h"
#include "Raspisanie.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "model/filereader.h"
#include "settingsCal.h"

TForm1 *Form1 = nullptr;
TForm3 *Form3 = nullptr;
TForm4 *Form4 = nullptr;
TForm6 *Form6 = nullptr;
TForm5 *Form5 = nullptr;
TFormBrowser *FormBrowser = nullptr;
TFormCalendar *FormCalendar = nullptr;
TFormCalendarSetting *FormCalendarSetting = nullptr;
TMyRaspisanie *MyRaspisanie = nullptr;
TPasswordDlg *PasswordDlg = nullptr;

void createWindows()
{
    // The windows' files, all together, hold the start for at most one bound.
    FileReader &reader = FileReader::instance();
    reader.setStartDeadline(QDeadlineTimer(reader.bound()));
    Form1 = new TForm1;
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
    Form6 = new TForm6(Form1);
    Form5 = new TForm5(Form1);
    FormBrowser = new TFormBrowser(Form1);
    FormCalendar = new TFormCalendar(Form1);
    FormCalendarSetting = new TFormCalendarSetting(Form1);
    MyRaspisanie = new TMyRaspisanie(Form1);
    PasswordDlg = new TPasswordDlg(Form1);
    // From here on reads are no longer held to the start-up deadline, since a Forever timer does
    // not expire.
    reader.setStartDeadline(QDeadlineTimer::Forever);
}

template<typename T>
static void destroy(T *&window)
{
    // Deleting a null pointer does nothing, so destroyWindows() may run before createWindows() or
    // twice in a row.
    delete window;
    window = nullptr;
}

void destroyWindows()
{
    destroy(PasswordDlg);
    destroy(MyRaspisanie);
    destroy(FormCalendarSetting);
    destroy(FormCalendar);
    destroy(FormBrowser);
    destroy(Form5);
    destroy(Form6);
    destroy(Form4);
    destroy(Form3);
    destroy(Form1);
}
