# One step of the ticker line with 30 entries, drawn off-screen (headless).
if(TARGET cv_marquee_ui)
  cv_add_bench(marquee_step ${CMAKE_CURRENT_SOURCE_DIR}/marquee_step.cpp DEPS cv_marquee_ui)
  _cv_qt_target(marquee_step)
endif()
