/*
 * Keeps a tree node's children linked to it as their parent, clears those links when it lets the
 * children go, and tells an observer when the open state really changes.
 */
#include "CW_TreePathObject.h"

#include <utility>

TreePathObject::TreePathObject(std::wstring title) : mTitle(std::move(title)) {}

// Children are shared and may outlive this node, so they must not keep a link to it.
TreePathObject::~TreePathObject() {
  for (const auto& child : mChildren) child->setParentTreePathObject(nullptr);
}

void TreePathObject::setIsOpen(bool open) {
  if (mIsOpen == open) return;
  mIsOpen = open;
  if (mIconObserver) mIconObserver(*this);
}

void TreePathObject::addChild(std::shared_ptr<TreePathObject> child) {
  if (!child) return;
  mIsLeaf = false;
  child->setParentTreePathObject(this);
  mChildren.push_back(std::move(child));
}

void TreePathObject::removeChildren() {
  for (const auto& child : mChildren) child->setParentTreePathObject(nullptr);
  mIsLeaf = true;
  mChildren = {};
}

std::wstring TreePathObject::icon() const { return mIsOpen ? L"Folder_open" : L"Folder_closed"; }
