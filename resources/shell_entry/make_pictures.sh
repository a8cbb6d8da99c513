#!/bin/sh
# Draws the system-type badges ("SisIcon" + acronym) and the picture shown when a recently
# used system has no usable picture. Run from this folder; needs ImageMagick 6 and DejaVu fonts.
set -e
font=$(fc-match -f '%{file}' 'DejaVu Sans:bold')
for acronym in AB AC AE AF AL AR AS BD CC CF CP CT CV DI DR FE ID IJ IM LV ML MM OF PA PO PS TA UD VE; do
  convert -size 220x80 xc:none \
    -fill '#5b2a86' -draw 'roundrectangle 1,1 218,78 16,16' \
    -fill '#7d47ad' -draw 'roundrectangle 6,6 213,40 12,12' \
    -font "$font" -pointsize 44 -fill white -gravity center -annotate +0+0 "$acronym" \
    -strip "img/SisIcon$acronym.png"
done
convert -size 415x253 xc:'#eceff1' \
  -fill none -stroke '#b0bec5' -strokewidth 6 -draw 'roundrectangle 147,66 267,166 10,10' \
  -fill '#b0bec5' -stroke none -draw 'polygon 157,156 192,111 217,141 232,126 257,156' \
  -draw 'circle 237,91 237,101' \
  -strip img/RecentNoPicture.png
