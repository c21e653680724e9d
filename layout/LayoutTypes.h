// Records of the print layout store.
#pragma once
