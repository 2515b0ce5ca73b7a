# The build date of the banner, fixed at configure time so that a module and
# its test agree ("Dec 2 2026": month, day without padding, year).
string(TIMESTAMP VANTREL_BUILD_MONTH "%b")
string(TIMESTAMP VANTREL_BUILD_DAY "%d")
string(TIMESTAMP VANTREL_BUILD_YEAR "%Y")
math(EXPR VANTREL_BUILD_DAY "${VANTREL_BUILD_DAY}")
set(VANTREL_BUILD_DATE "${VANTREL_BUILD_MONTH} ${VANTREL_BUILD_DAY} ${VANTREL_BUILD_YEAR}")
