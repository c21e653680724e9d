// The document-store routines the forms call, in one place.
#pragma once

#include <string>
#include <vector>

#include "document/DocumentTypes.h"
#include "storage/RecordList.h"

namespace forms::doc {

std::string templateFilePath();
// path and table are passed on as given; the bool is the library's own success result.
bool templateRead(const std::string& path, const std::string& table, RecordList<structDataRow>* out);
bool templateWrite(const std::string& path, const std::string& table, RecordList<structDataRow>* rows);
bool loadCityList(std::vector<std::string>* out);
bool loadProvinceList(std::vector<std::string>* out);
bool addCity(const std::string& name);
bool addProvince(const std::string& name);
bool deleteTable(const std::string& path, const std::string& table);
// create goes through as the library's third argument, and the int comes back unchanged.
int checkStudentExists(const std::string& path, const std::string& table, bool create);

}  // namespace forms::doc
