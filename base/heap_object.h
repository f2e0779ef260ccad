// Objects made on the heap through malloc and freed through free, so that
// a program built without the C++ runtime library (no operator new) can
// have them, and so that memory that runs short gives a null, never a
// throw or an abort.
#ifndef BASE_HEAP_OBJECT_H_
#define BASE_HEAP_OBJECT_H_

#include <cstdlib>
#include <new>
#include <utility>

// A new T made from `args`, or nullptr when memory is short.
template <typename T, typename... Args>
T* new_on_heap(Args&&... args) {
  void* block = std::malloc(sizeof(T));
  if (block == nullptr) return nullptr;
  return new (block) T{std::forward<Args>(args)...};
}

// Destroys and frees an object of new_on_heap; nothing for nullptr.
template <typename T>
void delete_on_heap(T* object) {
  if (object == nullptr) return;
  object->~T();
  std::free(object);
}

#endif  // BASE_HEAP_OBJECT_H_
