#!/usr/bin/env bash
# Builds Tablo and starts it full screen on a demo folder with sample content.
# Without a display it runs under Xvfb and saves a screenshot instead:
#   ./run-demo.sh                       (on a desktop: the kiosk itself; Alt+F4 asks for the password)
#   ./run-demo.sh --screenshot FILE     (no display needed: a picture of the main screen;
#                                        SHOT_SCREEN=1024x768 picks the screen's size)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
shot=""
if [ "${1:-}" = "--screenshot" ]; then
    shot=$(realpath -m "${2:?--screenshot needs a file name}")
fi

"$root/scripts/setup.sh"
"$root/scripts/build.sh" Tablo

demo="$root/build/demo-kiosk"
mkdir -p "$demo"
cp "$root/build/kiosk/Tablo" "$demo/Tablo"
# The weather panel's pictures live in the "cloudiness" folder of the working folder.
rm -rf "$demo/cloudiness"
cp -r "$root/build/kiosk/cloudiness" "$demo/cloudiness"
# The calendar's own pictures (default tile picture and the default holidays') beside Tablo.
rm -rf "$demo/image"
cp -r "$root/build/kiosk/image" "$demo/image"
# Sample content; what the operator changed in the demo folder is kept.
for item in photo schedule site calendar; do
    [ -e "$demo/$item" ] || cp -r "$root/demo/$item" "$demo/$item"
done
# Three short clips of our own, made here rather than kept in the tree.
[ -e "$demo/video" ] || "$root/demo/make-videos.sh" "$demo/video"
[ -f "$demo/text.txt" ] || cp "$root/demo/text.txt" "$demo/text.txt"
for ini in vitrina raspisanie; do
    [ -f "$demo/$ini.ini" ] || sed "s|@DEMO@|$demo|g" "$root/demo/$ini.ini.in" \
        | iconv -f UTF-8 -t CP1251 > "$demo/$ini.ini"
done

# A sample calendar with entries in this month and the next.
[ -f "$demo/dateini.ini" ] || sed -e "s|@DEMO@|$demo|g" \
    -e "s/@M1@/$(date +%-m)/g; s/@Y1@/$(date +%Y)/g" \
    -e "s/@M2@/$(date -d "$(date +%Y-%m-15) +1 month" +%-m)/g" \
    -e "s/@Y2@/$(date -d "$(date +%Y-%m-15) +1 month" +%Y)/g" \
    "$root/demo/dateini.ini.in" | iconv -f UTF-8 -t CP1251 > "$demo/dateini.ini"

# A sample weather feed dated today and tomorrow, read from a local file URL, so that the
# panel shows a forecast offline. TABLO_WEATHER_FEED_BASE overrides the installed feed base.
mkdir -p "$demo/weather"
sed -e "s/@D1@/$(date +%-d)/g; s/@M1@/$(date +%-m)/g; s/@Y1@/$(date +%Y)/g" \
    -e "s/@D2@/$(date -d tomorrow +%-d)/g; s/@M2@/$(date -d tomorrow +%-m)/g; s/@Y2@/$(date -d tomorrow +%Y)/g" \
    "$root/demo/weather/feed.xml.in" > "$demo/weather/27611.xml"
export TABLO_WEATHER_FEED_BASE="file://$demo/weather/"

cd "$demo"
# The kiosk speaks Russian: dates and times in the Russian formats unless told otherwise.
export LANG="${TABLO_LANG:-ru_RU.UTF-8}"
if [ -z "$shot" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ./Tablo
fi

[ -n "$shot" ] || shot="$root/build/demo-screenshot.png"
screen=${SHOT_SCREEN:-1280x1024}
echo "No display: running Tablo under Xvfb ($screen) and saving a screenshot."
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
    ./Tablo & pid=$!
    sleep "${SHOT_DELAY:-6}"
    import -window root "$0"
    kill "$pid"; wait "$pid" 2>/dev/null || true
' "$shot"
rm -rf "$runtime"
echo "Screenshot: $shot"
echo "To see the kiosk live, run ./run-demo.sh from a desktop session."
