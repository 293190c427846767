/// \file SimpleDragEditorFactory.h
/// Elements hand out a drag editor for their grips' control commands; the editors live
/// above the views, which reach the maker through this seam. Without a registered maker
/// there is no editor (null).
#pragma once

class Editor;
class Pick;

using SimpleDragEditorFactory = Editor* (*)(const Pick& pick, bool regenerate);

/// Registers the maker (null: none); the previous one.
SimpleDragEditorFactory setSimpleDragEditorFactory(SimpleDragEditorFactory factory);
/// A new drag editor on the pick, owned by the caller, or null.
Editor* newSimpleDragEditor(const Pick& pick, bool regenerate);
