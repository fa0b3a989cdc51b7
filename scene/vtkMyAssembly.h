// An assembly with nothing of its own, kept with the image actors.
#pragma once

#include <vtkAssembly.h>

class vtkMyAssembly : public vtkAssembly {
public:
    static vtkMyAssembly* New();
    vtkTypeMacro(vtkMyAssembly, vtkAssembly);

protected:
    vtkMyAssembly() = default;
    ~vtkMyAssembly() override = default;

private:
    vtkMyAssembly(const vtkMyAssembly&) = delete;
    void operator=(const vtkMyAssembly&) = delete;
};
