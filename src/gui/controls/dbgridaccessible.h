#pragma once

class DbGrid;

/// The grid for assistive tools, as a standard table view reports itself: a
/// table whose column headers are "Set Status" and "File Name" and whose
/// rows are the rows the grid shows, the current one selected.
namespace dbgridaccessible {

/// Makes every grid report itself so; once is enough.
void install();

/// The grid has painted: tells assistive tools when its rows are others than
/// those it showed before. Costs nothing while no tool listens.
void shown(DbGrid* grid);

} // namespace dbgridaccessible
