// A list that owns its objects: Clear and destruction free them.
#pragma once

#include <memory>
#include <vector>

template <class T> class TObjectList {
public:
  void Add(std::unique_ptr<T> object) { List.push_back(std::move(object)); }
  int Count() const { return static_cast<int>(List.size()); }
  T* Items(int index) const { return List[index].get(); }
  void Clear() { List.clear(); }

private:
  std::vector<std::unique_ptr<T>> List;
};
