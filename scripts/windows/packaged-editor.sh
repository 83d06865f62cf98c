# shellcheck shell=bash
# The packed editor run as a user runs it, inside a Wine session (sourced after common.sh and
# wine-session.sh, not run): its folder with a Japanese name, its first copy, its window and the
# hand-over of a second copy. try-package.sh and the Wine stage of `make test` (test-windows.sh)
# go the same road with it. Every wait is bounded; a step that fails ends the script.

: "${wine_session_dir:?packaged-editor.sh needs a Wine session started first}"

# Whose window the editor's is; the version is that of the project.
editor_caption='Oskel VevorovUvizoved Editor(ZerizIvor)  Version. 1.02(テスト版)'
editor_program=
editor_pid=
editor_log=

# Unpacks ZIP and copies the folder in it, with the made-up data of sample/, into FOLDER, as a
# user puts the program beside the game's data; sets editor_program.
editor_unpack() {
    local zip=$1 folder=$2 unpacked=$wine_session_dir/unpacked
    mkdir -p "$unpacked" "$folder"
    (cd "$unpacked" && cmake -E tar xf "$zip")
    local packaged=("$unpacked"/*/oskel_editor.exe)
    [[ -f "${packaged[0]}" ]] || fail "no oskel_editor.exe in $zip"
    cp -a "$(dirname "${packaged[0]}")"/. "$folder"/
    cp "$windows_top"/sample/* "$folder"/
    editor_program=$folder/oskel_editor.exe
}

# Whether the first copy has said LINE. Its trace lines ("shown", "forward") tell when to look,
# instead of a guessed time; Windows' C runtime ends them in CR LF.
editor_said() {
    [[ -f "$editor_log" ]] && tr -d '\r' <"$editor_log" | grep -qx "$1"
}

# Waits up to TENTHS tenths of a second for the first copy to say LINE; false when it does not,
# or ends first.
editor_wait_for() {
    local line=$1 tenths=$2 i
    for ((i = 0; i < tenths; i++)); do
        editor_said "$line" && return 0
        kill -0 "$editor_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    editor_said "$line"
}

# Starts the first copy and waits until its window is shown; sets editor_pid and editor_log. The
# copy stays a job of the script, for whoever waits for its end.
editor_start() {
    export OSKEL_EDITOR_TRACE=1
    editor_log=$wine_session_dir/first.log
    "$WINE" "$editor_program" >"$editor_log" 2>&1 &
    editor_pid=$!
    editor_wait_for shown 600 ||
        fail "the first copy never showed its window: $(tr -d '\r' <"$editor_log" | tail -n 5)"
}

# The X window whose title is the editor's caption, found by the title alone, as a user finds
# the window on the task bar; Wine gives the X window the Windows caption.
editor_window() {
    local window name i
    for ((i = 0; i < 100; i++)); do
        for window in $(xdotool search --name 'Oskel VevorovUvizoved Editor' 2>/dev/null); do
            name=$(xdotool getwindowname "$window" 2>/dev/null) || continue
            [[ "$name" == "$editor_caption" ]] && echo "$window" && return 0
        done
        sleep 0.1
    done
    fail "no window titled '$editor_caption' on the display"
}

# Gives X window TARGET the keyboard and sends it the xdotool command that follows (KEYS...), when
# there is one. Wine names a window before it maps it, and focusing a window that is not viewable
# yet fails (BadMatch); a window just mapped takes a moment to get the focus, and keys sent before
# then are lost. So this tries for up to five seconds and fails only then.
keys_to() {
    local target=$1 i
    shift
    for ((i = 0; i < 50; i++)); do
        xdotool windowfocus --sync "$target" 2>/dev/null || true
        [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$target" ]] && break
        sleep 0.1
    done
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$target" ]] || fail "window $target never took the focus"
    (($# == 0)) || xdotool "$@"
}

# The road of an edit in X window WINDOW, by mouse and keys as a user goes it: an item, the
# event, set 1's category and effect, set 2's category and effect. Places are the layout's, in
# pixels of the client area at PERCENT of 96 dots per inch (100, 125, 150); the client area is
# the window's bottom part inside the frame Wine draws.
editor_road() {
    local window=$1 percent=$2 width height
    read -r width height < <(xdotool getwindowgeometry --shell "$window" |
        sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd ' ')
    local border=$(((width - 828 * percent / 100) / 2))
    # The status line stands below the form: 22 pixels at 96 dots per inch, scaled with it (a
    # pixel or two off lands well inside every control the road clicks).
    local status_line=$((22 * percent / 100))
    local top=$((height - border - status_line - 500 * percent / 100))
    keys_to "$window"
    editor_click() {
        xdotool mousemove --window "$window" $((border + $1 * percent / 100)) \
            $((top + $2 * percent / 100)) click 1
        sleep 0.3
    }
    # Opens the picker at X,Y and takes its row ROW (the open list starts on its first row).
    editor_pick() {
        local i
        editor_click "$1" "$2"
        sleep 0.3
        for ((i = 0; i < $3; i++)); do xdotool key Down; done
        xdotool key Return
        sleep 0.5
    }
    editor_click 60 60      # List1A: the third item
    editor_pick 340 24 3    # Combo2A: 装備時
    editor_pick 380 46 8    # Combo2A_SEL: ステータス変化
    editor_pick 560 46 1    # Combo2A_EP: ＳＴＲ
    editor_pick 380 90 5    # Combo2B_SEL: 対種族追加攻撃力（％）
    editor_pick 560 90 10   # Combo2B_RA: 竜族
    xdotool mousemove --window "$window" 0 0
}

# A picture of X window WINDOW as the user sees it, written by ImageMagick's import with the
# options and file that follow (e.g. -depth 8 ppm:FILE). Shown is not yet painted: the picture
# is taken once two in a row are the same.
editor_picture() {
    local window=$1 current previous= i
    shift
    for ((i = 0; i < 50; i++)); do
        current=$(import -window "$window" rgb:- 2>/dev/null | sha256sum)
        [[ "$current" == "$previous" ]] && break
        previous=$current
        sleep 0.2
    done
    import -window "$window" -strip "$@" || fail "could not take a picture of window $window"
}

# A second copy started as the user starts it again: it must hand over and end with 0 within
# seconds, and the first copy must come forward and stay.
editor_hand_over() {
    local begin=$EPOCHREALTIME status=0
    timeout 20 "$WINE" "$editor_program" >"$wine_session_dir/second.log" 2>&1 || status=$?
    local ms=$(((${EPOCHREALTIME/./} - ${begin/./}) / 1000))
    [[ $status -eq 0 ]] || fail "the second copy ended with $status after $ms ms"
    say "the second copy handed over and ended with 0 after $ms ms"
    editor_wait_for forward 100 || fail "the first copy never came forward"
    kill -0 "$editor_pid" 2>/dev/null || fail "the first copy did not stay"
    say "the first copy came forward and runs on"
}

# With another program's window in front (Wine's Notepad), a second copy hands over: the first
# copy's window WINDOW must then hold the keyboard, so that the keys typed next go to it.
editor_comes_to_the_front() {
    local window=$1 other= i focus
    "$WINE" notepad >/dev/null 2>&1 &
    local notepad=$!
    for ((i = 0; i < 300; i++)); do
        other=$(xdotool search --onlyvisible --name 'Notepad|メモ帳' 2>/dev/null | head -n 1) || true
        [[ -n "$other" ]] && break
        sleep 0.1
    done
    [[ -n "$other" ]] || fail "Notepad's window never showed"
    keys_to "$other"
    editor_hand_over
    for ((i = 0; i < 50; i++)); do
        focus=$(xdotool getwindowfocus 2>/dev/null) || true
        [[ "$focus" == "$window" ]] && break
        sleep 0.1
    done
    kill -KILL "$notepad" 2>/dev/null || true
    wait "$notepad" 2>/dev/null || true
    [[ "$focus" == "$window" ]] ||
        fail "after the hand-over the keyboard is with window $focus, not the editor's $window"
    say "the first copy's window holds the keyboard after the hand-over"
}

# Ends the running first copy, then ROUNDS times starts two copies at once, as a double
# double-click does: the copy that ends must end with 0, and the other must come forward for
# it. Each round's first copy is killed before the next. Reports how many were lost; any loss
# fails.
editor_double_starts() {
    local rounds=$1 round lost=0 begin=$SECONDS
    kill -KILL "$editor_pid" 2>/dev/null || true
    wait "$editor_pid" 2>/dev/null || true
    for ((round = 0; round < rounds; round++)); do
        local one_log=$wine_session_dir/double-a.log two_log=$wine_session_dir/double-b.log
        rm -f "$one_log" "$two_log"
        OSKEL_EDITOR_TRACE=1 "$WINE" "$editor_program" >"$one_log" 2>&1 &
        local one=$!
        OSKEL_EDITOR_TRACE=1 "$WINE" "$editor_program" >"$two_log" 2>&1 &
        local two=$!
        local i ended= status=0
        for ((i = 0; i < 600; i++)); do
            kill -0 "$one" 2>/dev/null || ended=$one
            kill -0 "$two" 2>/dev/null || ended=$two
            [[ -n "$ended" ]] && break
            sleep 0.05
        done
        [[ -n "$ended" ]] ||
            fail "double start $round: neither copy ended; they said: $(tr '\n' ' ' <"$one_log") / $(tr '\n' ' ' <"$two_log")"
        wait "$ended" || status=$?
        [[ $status -eq 0 ]] ||
            fail "double start $round: the second copy ended with $status; they said: $(tr '\n' ' ' <"$one_log") / $(tr '\n' ' ' <"$two_log")"
        editor_pid=$one editor_log=$one_log
        [[ $ended == "$one" ]] && editor_pid=$two editor_log=$two_log
        editor_wait_for forward 100 || lost=$((lost + 1))
        kill -KILL "$editor_pid" 2>/dev/null || true
        wait "$editor_pid" 2>/dev/null || true
    done
    say "double starts: $lost of $rounds hand-overs lost ($((SECONDS - begin)) s)"
    [[ $lost -eq 0 ]] || fail "$lost of $rounds hand-overs lost"
}
