/// \file ParamListingScope.h
/// A scope in which listing an element's parameters (Element::listParams) takes what the
/// element's category offers its kind, and the user parameters bound to them, from a table
/// filled once per category and kind, instead of gathering the category's parameter
/// sources anew for every element. For a walk over many elements of one document that
/// changes neither the categories nor the document's record of bound parameters, such as
/// a rebuild of the dependency graph. The lists come out as they do without the scope.
#pragma once

#include <memory>

class ADocument;

class ParamListingScope {
public:
  /// Elements of other documents list their parameters as without the scope.
  explicit ParamListingScope(const ADocument& doc);
  ~ParamListingScope();
  ParamListingScope(const ParamListingScope&) = delete;
  ParamListingScope& operator=(const ParamListingScope&) = delete;

  struct Table;

private:
  std::unique_ptr<Table> m_table;
  Table* m_outer;
};
