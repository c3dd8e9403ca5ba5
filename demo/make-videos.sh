#!/usr/bin/env bash
# Makes the demo's video folder: three short clips of our own (a test pattern with a caption
# and a tone), the third one reached through a playlist (.m3u).
#   demo/make-videos.sh FOLDER
set -euo pipefail
out=${1:?make-videos.sh needs the video folder}
mkdir -p "$out/Подборка"
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
[ -f "$font" ] || font=$(fc-match -f '%{file}' sans:bold)

clip() { # file, pattern, caption, tone (Hz)
    local caption_file
    caption_file=$(mktemp)
    printf '%s' "$3" > "$caption_file"
    ffmpeg -v error -y -f lavfi -i "$2" -f lavfi -i "sine=frequency=$4:duration=8" \
        -vf "drawtext=fontfile=$font:textfile=$caption_file:fontsize=36:fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=14:x=(w-text_w)/2:y=h-text_h-40" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 64k -shortest "$1"
    rm -f "$caption_file"
}

clip "$out/Опыт 1. Цветные полосы.mp4" "smptebars=size=960x540:rate=25:duration=8" \
    "Опыт 1. Цветные полосы" 440
clip "$out/Опыт 2. Фрактал.mkv" "mandelbrot=size=960x540:rate=25,trim=duration=8" \
    "Опыт 2. Фрактал" 523
clip "$out/Подборка/Опыт 3. Испытательная таблица.mp4" "testsrc2=size=960x540:rate=25:duration=8" \
    "Опыт 3. Испытательная таблица" 660
printf '#EXTM3U\n#EXTINF:8,Опыт 3. Испытательная таблица\nПодборка/Опыт 3. Испытательная таблица.mp4\n' \
    > "$out/Подборка.m3u"
