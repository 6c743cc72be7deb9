#!/bin/sh
# font_from_psf.sh CONSOLE_FONT.psf.gz FONT_FILE
# Writes the first 256 glyphs of a gzipped PSF1 console font of 8x16 glyphs as a font file:
# 4096 bytes, 16 scan lines per glyph, character 0 first. A PSF1 font is a 4-byte header
# (0x36 0x04, a mode byte, the bytes per glyph) and then the glyphs in that very layout.
set -eu
header=$(gzip -dc "$1" | head -c 4 | od -An -tx1 | tr -d ' \n')
case $header in
3604??10) ;;
*)
  echo "$1: not a PSF1 console font of 16-line glyphs" >&2
  exit 1
  ;;
esac
gzip -dc "$1" | tail -c +5 | head -c 4096 >"$2.part"
if [ "$(wc -c <"$2.part")" -ne 4096 ]; then
  echo "$1: fewer than 256 glyphs" >&2
  rm -f "$2.part"
  exit 1
fi
mv "$2.part" "$2"
