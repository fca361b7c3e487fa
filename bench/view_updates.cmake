# Quote updates delivered to open views through their view watchers.
if(TARGET cv_shell)
  cv_add_bench(view_updates ${CMAKE_CURRENT_SOURCE_DIR}/view_updates.cpp DEPS cv_shell)
endif()
