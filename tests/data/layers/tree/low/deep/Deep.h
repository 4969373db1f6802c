// A folder inside a folder is a layer of its own when the table lists it.
#pragma once
