# Installation settings: everything a deployment may want to change at build time,
# in one place. Pass -DNAME=value to cmake to override; README lists them.

set(TABLO_INITIAL_PASSWORD "5730" CACHE STRING
    "Access password in force while filesetting.ini holds no [passwd] passwd")
set(TABLO_WEATHER_FEED_BASE "http://informer.gismeteo.ru/xml/" CACHE STRING
    "Base URL of the weather feed's XML folder; the city code and .xml are appended")
set(TABLO_WEATHER_ATTRIBUTION "Прогноз погоды: Gismeteo" CACHE STRING
    "Caption under the forecasts naming the weather service")
set(TABLO_SITE_ADDRESS "https://tablo-kiosk.example/" CACHE STRING
    "Supplier's web address: default of [site] site")
set(TABLO_SUPPLIER_CAPTION "tablo-kiosk.example" CACHE STRING
    "Caption on the date panel naming the supplier's web site")
set(TABLO_FILE_BOUND_MS "3000" CACHE STRING
    "Milliseconds a screen waits for one file read or write before taking it as failed")

configure_file(${CMAKE_CURRENT_LIST_DIR}/installationsettings.h.in
    ${CMAKE_BINARY_DIR}/generated/installationsettings.h @ONLY)

# The Debian package (packaging/): where its programs go and which program folder they use.
# A build run from its own folder keeps the folder of the executable.
set(TABLO_INSTALL_FOLDER "/usr/lib/tablo" CACHE STRING
    "Installed package: folder of Tablo, start and their read-only files")
set(TABLO_PACKAGE_PROGRAM_FOLDER "/var/lib/tablo" CACHE STRING
    "Installed package: program folder (settings files, text.txt, photo/, video/), owned by the tablo user")
set(TABLO_PACKAGE_MAINTAINER "Tablo developers <tablo@tablo-kiosk.example>" CACHE STRING
    "Installed package: maintainer named in the package")
