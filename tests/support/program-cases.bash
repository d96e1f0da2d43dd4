# shellcheck shell=bash
# The rows of tests/program-cases.tsv for the bash scripts that run whole
# programs, sourced: program_cases prints the rows without the comments, and
# program_case ROW splits one into case_program, case_input, case_prompt,
# case_output, case_error and case_status, the texts as printf %b takes them,
# and fails, naming the row, where it is not six fields of the file's form.
program_cases_file=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/program-cases.tsv
program_cases() { grep -v -e '^#' -e '^$' "$program_cases_file"; }
# shellcheck disable=SC2034 # the case_ variables are set for the caller
program_case() {
  local fields
  mapfile -t -d $'\t' fields < <(printf '%s' "$1")
  if [ "${#fields[@]}" != 6 ] || [[ ! ${fields[5]} =~ ^[0-9]{1,3}$ ]] ||
    sed -E 's/\\(x[0-9A-Fa-f]{2}|[rnt\\])//g' <<<"$1" | grep -q '[\]'; then
    echo "tests/program-cases.tsv: the row '$1' is not six fields of the file's form" >&2
    return 1
  fi
  case_program=${fields[0]} case_input=${fields[1]} case_prompt=${fields[2]} case_output=${fields[3]}
  case_error=${fields[4]} case_status=${fields[5]}
}
# program_case_of PROGRAM INPUT: program_case for the first row of PROGRAM
# whose input is INPUT, as the file writes it ('212\n').
program_case_of() {
  local row
  while IFS= read -r row; do
    if [[ $row == "$1"$'\t'"$2"$'\t'* ]]; then
      program_case "$row"
      return 0
    fi
  done < <(program_cases)
  echo "tests/program-cases.tsv: no case of $1 with the input '$2'" >&2
  return 1
}
