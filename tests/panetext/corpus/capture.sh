#!/bin/sh
# Captures the bytes that real programs of this machine write, into the
# corpus beside this script: tests/panetext/corpus/capture.sh. Each runs in a
# scratch folder of fixed content, with fixed names, dates and locale; those
# that draw progress only on a terminal run under script(1), a pseudo
# terminal, as a user's terminal would run them. Run it again only to renew
# the corpus; derive.sh then gives the texts a terminal shows of it.
set -eu
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 TZ=UTC HOME="$work/home" COLUMNS=80 TERM=xterm
export GIT_AUTHOR_NAME=Dev GIT_AUTHOR_EMAIL=dev@example.org GIT_COMMITTER_NAME=Dev GIT_COMMITTER_EMAIL=dev@example.org
export GIT_AUTHOR_DATE='2026-01-02T03:04:05Z' GIT_COMMITTER_DATE='2026-01-02T03:04:05Z'
mkdir -p "$HOME"
cd "$work"

# ls: a folder, a program, a link and plain files, in columns.
mkdir listing && (cd listing && mkdir docs && touch notes.txt readme.md 'with blank' 日本語.txt && printf '#!/bin/sh\n' >run.sh &&
    chmod +x run.sh && ln -s notes.txt link)
(cd listing && ls --color=always -C -w 80) >"$out/ls.bin"

# grep: line numbers and matches coloured.
printf 'int used = 1;\nint unused = 2;\nstatic int unused_too;\n' >source.c
grep --color=always -n unused source.c >"$out/grep.bin"

# git: a history with a branch and a merge, drawn as a graph; a diff.
git init -q -b main repo
(
    cd repo
    git config color.ui always
    printf 'one\ntwo\nthree\n' >file.txt && git add file.txt && git commit -qm 'First'
    git checkout -qb side && printf 'one\ntwo\nthree\nfour\n' >file.txt && git commit -qam 'Side work'
    git checkout -q main && printf 'zero\n' >other.txt && git add other.txt && git commit -qm 'Main work'
    git merge -q --no-edit side
    git log --graph --oneline --decorate --color=always >"$out/gitlog.bin"
    printf 'one\n2\nthree\nfour\nfive\n' >file.txt
    git diff --color=always >"$out/gitdiff.bin"
)

# git clone over its own protocol: progress lines rewritten with CR.
git clone -q --no-local --progress "file://$work/repo" copy 2>"$out/gitclone.bin" || true

# gcc: an error and a warning with their caret lines, coloured.
printf 'int main(void)\n{\n    int x = "text";\n    return y;\n}\n' >bad.c
gcc -fdiagnostics-color=always -Wall -c bad.c 2>"$out/gcc.bin" || true

# ninja on a terminal: its status line redrawn in place.
cat >build.ninja <<'NINJA'
rule touch
  command = sleep 0.2 && touch $out
  description = Making $out
build a.out: touch
build b.out: touch
build c.out: touch
NINJA
script -qec 'ninja -j1' /dev/null >"$out/ninja.bin"

# dpkg: its list in columns as wide as the terminal.
dpkg -l dpkg libc6 >"$out/dpkg.bin"

# Edge cases of the DEC model, written as a program would write them.
printf '\033[3\n1mX\n' >"$out/edge_c0_in_sgr.bin"
printf 'ab\033[31\rmX\n' >"$out/edge_cr_in_sgr.bin"
printf 'a\033[31\030b\033[1\032c\n' >"$out/edge_can_sub.bin"
printf '\033]0;title\302\234text \033P1$r\302\234more\n' >"$out/edge_c1_st.bin"
printf '\033[38;5;300mX\033[48;5;256mY\033[38;2;1;2;999mZ\033[m\n' >"$out/edge_colour_over_255.bin"
printf 'status: 処理中\b\b\b\b\b\b完了\n日本\bX\nab\tc\b\bZ\n' >"$out/edge_columns.bin"
printf '\033[1G\033[2K10%%\033[1G\033[2K20%%\n' >"$out/edge_cha_erase.bin"
printf '\033[1G\033[0K⠋ idealTree\033[1G\033[0K⠙ idealTree\033[1G\033[0K' >"$out/edge_spinner.bin"
printf 'abcdef\033[3GX\033[5`Y\nabcdef\033[2DZ\033[3C!\nabcdef\033[3G\033[2X\nabcdef\033[3G\033[2P\nabcdef\033[3G\033[2@\n' \
    >"$out/edge_moves_in_line.bin"
printf 'layer1 wait\nlayer2 wait\n\033[2A\033[2Klayer1 done\n\033[2Klayer2 done\n' >"$out/edge_layers.bin"
printf 'a\nb\nc\033[2FX\033[1EY\033[3;2HZ\033[1;1fW\0337\n\n\n\0338V\033[s\033[2;9H\033[u!\033MQ\n' \
    >"$out/edge_screen_moves.bin"
printf 'a\nbcd\ne\nf\033[2;2H\033[J\nx\ny\033[2;1H\033[1J\n' >"$out/edge_erase_display.bin"
seq 0 59 | sed 's/$/ line/' >"$out/edge_sixty_lines.bin"
printf '\033[100AX\033[H\033[1;5HY\033[60;1HZ' >>"$out/edge_sixty_lines.bin"
