/// \file ProcessTables.h
/// The process-wide tables of parameters and categories, built once before any document
/// uses them and only read afterwards.
#pragma once

/// Builds, each once per process and in this order, the master parameter table, the
/// category facts table (which adds the definitions its parameters lack) and the built-in
/// category table. The program calls it at start-up; every document calls it when it is
/// made, so that no document ever sees the tables half built.
void initProcessTables();
