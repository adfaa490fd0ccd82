// The section tree of a script: its sections at the root, in the order they were first met, and
// each section's commands under it. Nodes are numbered in tree order (a section, then its
// commands, then the next section), as the tree view numbers its items.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace scripted {

inline constexpr uint8_t kNodeSection = 1;
inline constexpr uint8_t kNodeCommand = 2;

// The record behind a node.
struct TSMenuItem {
  std::string name;      // a section's name between its brackets as written; a command's word in lower case
  uint8_t kind = 0;      // kNodeSection or kNodeCommand
  uint8_t variableLength = 0;
  uint8_t codeLength = 0;  // at most 20; 20 for variable-length sections
  uint8_t endCharacter = 0;
  int32_t line = 0;        // 0-based line of the header or command
  std::vector<int32_t> operationLines;
};

inline constexpr int kImageCommand = 1;
inline constexpr int kImageRunning = 2;

class TScriptTree {
 public:
  int Count() const { return static_cast<int>(nodes_.size()); }
  bool Empty() const { return nodes_.empty(); }
  TSMenuItem& Item(int index) { return nodes_[index].item; }
  const TSMenuItem& Item(int index) const { return nodes_[index].item; }
  bool IsSection(int index) const { return nodes_[index].item.kind == kNodeSection; }
  int Image(int index) const { return nodes_[index].image; }
  void SetImage(int index, int image) { nodes_[index].image = image; }
  // The section a command belongs to; -1 for a section.
  int Parent(int index) const;
  // The next section node after `index`, -1 when none.
  int NextSection(int index) const;

  // A section after the last node; its index.
  int AddSection(TSMenuItem item);
  // A command as the last child of `section`; its index.
  int AddCommand(int section, TSMenuItem item);
  // The node and, for a section, its commands.
  void Delete(int index);
  void Clear();

  // Changes with every node added or deleted (the view rebuilds when it sees another value).
  uint64_t Version() const { return version_; }

 private:
  struct Node {
    TSMenuItem item;
    int image = 0;
  };
  std::vector<Node> nodes_;
  uint64_t version_ = 0;
};

}  // namespace scripted
