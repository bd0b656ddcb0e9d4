#pragma once
// The name of a new table, asked by the data-files dialog.
#include "NameQueryDlg.h"

class TTableNameDlg : public TNameQueryDlg {
    Q_OBJECT
  public:
    explicit TTableNameDlg(QWidget* Parent = nullptr);
    // The text without leading and trailing blanks.
    QString GetTableName() const;
};
