/*
 * Each function in forms::doc passes its arguments unchanged to the matching member of the object
 * returned by lib() and returns that member's result as is. Because lib() is asked on every call,
 * whichever object setLib last installed serves the call.
 */
#include "forms/DocAccess.h"

#include "forms/FormServices.h"
#include "storage/classFunction.h"

namespace forms::doc {

std::string templateFilePath() { return lib().strFunGetTemplateFilePath(); }
bool templateRead(const std::string& p, const std::string& t, RecordList<structDataRow>* o) {
    return lib().bFunSqlTemplateReadData(p, t, o);
}
bool templateWrite(const std::string& p, const std::string& t, RecordList<structDataRow>* r) {
    return lib().bFunSqlTemplateWriteData(p, t, r);
}
bool loadCityList(std::vector<std::string>* out) { return lib().bFunStudentDataLoadCityList(out); }
bool loadProvinceList(std::vector<std::string>* out) { return lib().bFunStudentDataLoadProvinceList(out); }
bool addCity(const std::string& name) { return lib().bFunStudentDataAddCity(name); }
bool addProvince(const std::string& name) { return lib().bFunStudentDataAddProvince(name); }
bool deleteTable(const std::string& p, const std::string& t) { return lib().bFunDeleteTable(p, t); }
// The int is passed through unchanged; what its values mean lies with the library.
int checkStudentExists(const std::string& p, const std::string& t, bool c) {
    return lib().iFunCheckIsStudentExists(p, t, c);
}

}  // namespace forms::doc
