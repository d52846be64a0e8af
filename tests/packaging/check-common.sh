# Sourced by the packaging checks: a scratch folder removed on exit, and fail, which says what
# failed and counts it in $errors.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
errors=0
fail() {
    echo "FAIL: $*" >&2
    errors=$((errors + 1))
}
