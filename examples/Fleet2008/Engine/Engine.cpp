#include "Engine.h"

void Engine::Start()
{
}
