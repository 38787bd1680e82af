#!/usr/bin/env bash
# Instructions of the one TypingEngineUI::evaluate call of each case under
# callgrind (steady whatever the machine's load), in millions, fair path and
# plain path (KL_FAIR_SCORING=0), and the fair path's ratio to the plain
# path worked from the unrounded counts:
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
# Instructions of one evaluation; the fair path unless told otherwise.
instructions() {
    env "$@" valgrind --tool=callgrind --toggle-collect='TypingEngineUI::evaluate*' \
        --callgrind-out-file=/dev/null "$bench" --evaluate-once "$case" 2>&1 |
        awk '/Collected :/ { print $NF }'
}
printf '%-44s %10s %10s %7s\n' case fair plain ratio
for case in "${cases[@]}"; do
    awk -v c="$case" -v f="$(instructions KL_FAIR_SCORING=1)" -v p="$(instructions KL_FAIR_SCORING=0)" \
        'BEGIN { printf "%-44s %10.1f %10.1f %7.3f\n", c, f / 1e6, p / 1e6, f / p }'
done
