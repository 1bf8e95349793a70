#pragma once

#include <vector>

class MirvoDataFiles;
class MSynthModel;

/** What the state reader and writer need of the synthesizer whose model they save and load: the model, the
    parameters' remote codes (which belong to the parameters, not to the records), the data folder the
    effect slots of a loaded state are made on, and, before a load replaces records, the parameters taken
    off them. The processor implements it; binding the parameters again afterwards is its own business. */
class MStateHost
{
public:
    virtual ~MStateHost() = default;

    virtual MSynthModel& getModel() noexcept = 0;
    virtual MirvoDataFiles* getDataFiles() = 0;

    /** One code per parameter, in index order. */
    virtual std::vector<int> getRemoteCodes() const = 0;
    /** Gives parameters 0 onward the codes, as many as there are of both. */
    virtual void setRemoteCodes (const std::vector<int>& codes) = 0;

    /** Points every parameter at scratch storage, so nothing written through one lands in a record that is
        being replaced. */
    virtual void detachParameters() = 0;
};
