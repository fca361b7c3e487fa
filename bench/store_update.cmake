# Quote updates through the item table, its watchers and the derived fields.
if(TARGET cv_store)
  cv_add_bench(store_update ${CMAKE_CURRENT_SOURCE_DIR}/store_update.cpp DEPS cv_store)
endif()
