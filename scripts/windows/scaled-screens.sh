# shellcheck shell=bash
# Windows' display scaling for the packed editor, inside a Wine session (sourced after
# packaged-editor.sh, not run). Windows keeps the scale as dots per inch in the registry's
# LogPixels: 96 is 100 %, 120 is 125 %, 144 is 150 %. Every Wine process reads it as it starts.

scaled_screens_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# What the window shows of its own fills and edges after the road: the event picker, two
# category and two effect pickers, two value boxes, the item list and its number, two bands,
# the test area and four buttons; and the captions on its face: the item list's heading, イベント,
# the event check box, the two sets' headings, check boxes, blue and red labels.
editor_road_controls=16
editor_road_captions=11

# Sets the scale for the programs started from now on.
editor_set_dpi() {
    local dpi=$1 key
    for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
        "$WINE" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f \
            >>"$wine_session_dir/wine.log" 2>&1 || fail "could not set LogPixels $dpi in $key"
    done
}

# The size of X window WINDOW once it has been the same twice in a row: "WIDTH HEIGHT".
editor_window_size() {
    local window=$1 size previous= i
    for ((i = 0; i < 50; i++)); do
        size=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' |
            paste -sd ' ')
        [[ "$size" == "$previous" ]] && break
        previous=$size
        sleep 0.2
    done
    echo "$size"
}

# Starts the editor at DPI, goes the road of an edit (editor_road, at that scale) and ends it
# again: its window must be as large as BASE_WIDTH x BASE_HEIGHT (its size at 96) times DPI/96,
# give or take the frame Wine draws and a pixel of rounding per control. Its picture is left in
# FOLDER as window-DPI.png and in the session's folder as window-DPI.ppm; but at 96 itself,
# that picture must show every control of the one at 96 in proportion, its text as large and as
# whole (scaled_controls.py, whose findings are left as window-DPI.txt).
editor_scaled() {
    local dpi=$1 base_width=$2 base_height=$3 folder=$4
    local percent=$((dpi * 100 / 96)) picture=$wine_session_dir/window-$dpi.ppm
    editor_set_dpi "$dpi"
    editor_start
    local window width height
    window=$(editor_window)
    read -r width height < <(editor_window_size "$window")
    editor_road "$window" "$percent"
    editor_picture "$window" -depth 8 "ppm:$picture"
    import -window "$window" -strip "png:$folder/window-$dpi.png" 2>/dev/null || true
    keys_to "$window" key --clearmodifiers alt+F4
    editor_wait_end
    local want_width=$((base_width * dpi / 96)) want_height=$((base_height * dpi / 96))
    local slack=$((8 + want_width / 100))
    ((width >= want_width - slack && width <= want_width + slack)) ||
        fail "at $dpi dpi the window is $width px wide, not about $want_width"
    ((height >= want_height - slack && height <= want_height + slack)) ||
        fail "at $dpi dpi the window is $height px high, not about $want_height"
    ((dpi == 96)) && return 0
    python3 "$scaled_screens_dir/scaled_controls.py" "$wine_session_dir/window-96.ppm" "$picture" \
        "$(awk -v percent="$percent" 'BEGIN { print percent / 100 }')" "$editor_road_controls" \
        "$editor_road_captions" \
        >"$folder/window-$dpi.txt" ||
        fail "at $dpi dpi not every control is in proportion: $(grep -v '^ok' "$folder/window-$dpi.txt")"
    say "at $dpi dpi the window is ${width}x$height, as ${base_width}x$base_height scaled; $(tail -n 1 "$folder/window-$dpi.txt")"
}

# Waits up to ten seconds for the first copy to end; kills it after that.
editor_wait_end() {
    local i
    for ((i = 0; i < 100; i++)); do
        kill -0 "$editor_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$editor_pid" 2>/dev/null || true
    wait "$editor_pid" 2>/dev/null || true
}
