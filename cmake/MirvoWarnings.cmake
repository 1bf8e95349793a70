# Warnings for the project's own targets (JUCE's sources are compiled without them).
add_library(mirvo_warnings INTERFACE)
target_compile_options(mirvo_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
