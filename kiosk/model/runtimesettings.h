#pragma once

#include <QString>

// The program-wide values read from the settings files. Filled at start-up, refreshed by the
// periodic re-read and by the settings window; every window reads them from here.
struct RuntimeSettings
{
    QString SettingsFilePath;
    QString AccessPassword;
    QString SiteButtonCaption;
    int SlideInterval = 5000; // ms
    int IdleTimeout = 20; // s
    int RereadInterval = 1800000; // ms
    QString PhotoFolder;
    QString VideoFolder;
    QString ScrollingTextFile;
    int ScrollingTextSpeed = 1; // pixels a frame
    QString ScrollingTextContent;
    QString SiteAddress;
    QString ButtonFontName = QStringLiteral("Times New Roman");
    int ButtonFontSize = 18; // points
    int SiteButtonFontSize = 20; // points
    QString ButtonFontStyles = QStringLiteral("[]");
    QString StyleName = QStringLiteral("TabletDark");
    bool WeatherEnabled = true;
    QString CityCode = QStringLiteral("27611");
    bool ScheduleViewEnabled = true;
};

RuntimeSettings &runtimeSettings();
