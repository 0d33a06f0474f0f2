// A folder of the clip library's outline: a title, child folders in display order, the
// open state that its icon shows while its clips are the ones on screen, and a plain back
// reference to its parent. A folder owns its children. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TreePathObject {
 public:
  // A folder with that title, no children, a leaf, closed, without a parent.
  explicit TreePathObject(std::wstring title);
  ~TreePathObject();
  TreePathObject(const TreePathObject&) = delete;
  TreePathObject& operator=(const TreePathObject&) = delete;

  const std::wstring& title() const { return mTitle; }
  void setTitle(const std::wstring& title) { mTitle = title; }
  const std::vector<std::shared_ptr<TreePathObject>>& children() const { return mChildren; }
  bool isLeaf() const { return mIsLeaf; }
  void setIsLeaf(bool leaf) { mIsLeaf = leaf; }
  bool isOpen() const { return mIsOpen; }
  // Tells the icon observer when the state changes.
  void setIsOpen(bool open);
  TreePathObject* parentTreePathObject() const { return mParentTreePathObject; }
  void setParentTreePathObject(TreePathObject* parent) { mParentTreePathObject = parent; }

  // Makes the folder no leaf, appends the child and makes this folder its parent.
  void addChild(std::shared_ptr<TreePathObject> child);
  // Clears the parent of every child and starts a new empty child list; a leaf again.
  void removeChildren();

  // The name of the folder's picture: "Folder_open" while open, else "Folder_closed".
  std::wstring icon() const;
  // Called after every change of the open state, which changes the icon.
  void setIconObserver(std::function<void(TreePathObject&)> observer) { mIconObserver = std::move(observer); }

 private:
  std::wstring mTitle;
  std::vector<std::shared_ptr<TreePathObject>> mChildren;
  bool mIsLeaf = true;
  bool mIsOpen = false;
  TreePathObject* mParentTreePathObject = nullptr;
  std::function<void(TreePathObject&)> mIconObserver;
};
