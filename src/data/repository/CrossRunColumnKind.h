#pragma once

class ICrossRunColumns;

// The cross-run column kind (type 1018) as the repository drives it; the
// repository registers it when it is created.
ICrossRunColumns& CrossRunColumnKind();
