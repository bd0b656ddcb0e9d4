/*
 * A name dialog for a new table whose answer has surrounding whitespace removed.
 */
#include "TableNameDlg.h"

#include <QLineEdit>

TTableNameDlg::TTableNameDlg(QWidget* Parent) : TNameQueryDlg("New table", "Table name:", Parent) {}

QString TTableNameDlg::GetTableName() const {
    return EName->text().trimmed();
}
