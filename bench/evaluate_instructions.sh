#!/usr/bin/env bash
# Instructions of the one TypingEngineUI::evaluate call of each case under
# callgrind (steady whatever the machine's load), in millions, fair path and
# plain path (KL_FAIR_SCORING=0):
#   bench/evaluate_instructions.sh BUILD_DIR [CASE...]
# BUILD_DIR holds bench/keyloom_bench (cmake --build BUILD_DIR --target
# keyloom_bench); without cases, those of the fair path's cost by the
# passage's length. Needs valgrind.
set -euo pipefail
bench="${1:?usage: bench/evaluate_instructions.sh BUILD_DIR [CASE...]}/bench/keyloom_bench"
shift
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
    for script in english kruti; do
        for words in 100 400 1600 3200; do
            cases+=("${script}_${words}_ref_$((words * 9 / 10))_typed")
        done
        for words in 1600 3200; do
            cases+=("${script}_${words}_ref_$((words * 9 / 10))_typed_compounds")
        done
    done
fi
# Millions of instructions of one evaluation; the fair path unless told otherwise.
instructions() {
    env "$@" valgrind --tool=callgrind --toggle-collect='TypingEngineUI::evaluate*' \
        --callgrind-out-file=/dev/null "$bench" --evaluate-once "$case" 2>&1 |
        awk '/Collected :/ { printf "%.1f", $NF / 1e6 }'
}
printf '%-44s %10s %10s\n' case fair plain
for case in "${cases[@]}"; do
    printf '%-44s %10s %10s\n' "$case" "$(instructions KL_FAIR_SCORING=1)" "$(instructions KL_FAIR_SCORING=0)"
done
