// The batch scan: whole columns in key order across batches, on the table's own connection, with
// text and NULL read as SQLite converts them and the table left where it was.
#include "TableScan.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TableScan, ColumnsInKeyOrderAcrossBatchesAndTheNavigationStays) {
    TTempDir dir;
    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("scan");
    t.CreateTable(
        {{"NO", TFieldType::Integer, 0}, {"A", TFieldType::Float, 0}, {"NAME", TFieldType::String, 8}},
        {{"", {"NO"}}});
    t.Open(TOpenMode::Exclusive);
    for (int no : {5, 1, 4, 2, 3}) { // appended out of key order
        t.Append();
        t.SetField("NO", int64_t(no));
        if (no != 4) t.SetField("A", 0.5 * no);
        t.SetField("NAME", no == 2 ? "2.25" : "x");
        t.Post();
    }
    t.Close();
    EXPECT_THROW(TTableScan(t, {"A"}), ETableError) << "closed";
    t.Open();
    ASSERT_TRUE(t.First());
    ASSERT_TRUE(t.Next());
    EXPECT_THROW(TTableScan(t, {"A", "B"}), ETableError);

    TTableScan scan(t, {"a", "Name"});
    std::vector<std::vector<double>> c;
    std::vector<double> a, name;
    for (size_t rows; (rows = scan.Read(2, c)) > 0;) {
        ASSERT_EQ(c.size(), 2u);
        ASSERT_EQ(c[0].size(), rows);
        a.insert(a.end(), c[0].begin(), c[0].end());
        name.insert(name.end(), c[1].begin(), c[1].end());
    }
    EXPECT_EQ(a, (std::vector<double>{0.5, 1.0, 1.5, 0, 2.5})) << "NO 4 left empty reads 0";
    EXPECT_EQ(name, (std::vector<double>{0, 2.25, 0, 0, 0})) << "text as SQLite converts it";
    EXPECT_EQ(scan.Read(2, c), 0u);
    EXPECT_EQ(t.FieldAsInteger("NO"), 2) << "the current record stays";
}

} // namespace
