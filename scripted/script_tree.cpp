/*
 * Keeps sections and commands in one flat vector, where a command belongs to the nearest section
 * before it, so node order alone carries the structure.
 */
#include "scripted/script_tree.h"

namespace scripted {

int TScriptTree::Parent(int index) const {
  if (IsSection(index)) return -1;
  for (int i = index - 1; i >= 0; --i)
    if (IsSection(i)) return i;
  return -1;
}

int TScriptTree::NextSection(int index) const {
  for (int i = index + 1; i < Count(); ++i)
    if (IsSection(i)) return i;
  return -1;
}

int TScriptTree::AddSection(TSMenuItem item) {
  item.kind = kNodeSection;
  nodes_.push_back({std::move(item), 0});
  ++version_;
  return Count() - 1;
}

int TScriptTree::AddCommand(int section, TSMenuItem item) {
  item.kind = kNodeCommand;
  const int next = NextSection(section);
  const int at = next < 0 ? Count() : next;
  // Nodes from `at` on move up by one, so indexes held for them go stale, and references obtained
  // from Item may dangle after the insertion.
  nodes_.insert(nodes_.begin() + at, Node{std::move(item), kImageCommand});
  ++version_;
  return at;
}

void TScriptTree::Delete(int index) {
  int end = index + 1;
  if (IsSection(index)) {
    const int next = NextSection(index);
    end = next < 0 ? Count() : next;
  }
  nodes_.erase(nodes_.begin() + index, nodes_.begin() + end);
  ++version_;
}

void TScriptTree::Clear() {
  nodes_.clear();
  ++version_;
}

}  // namespace scripted
